#include "recording/CursorTracker.h"

#include "model/DiagnosticsLog.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace zelvo {

namespace {

std::string shortestNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

const CaptureDisplay* displayContaining(Point p, const std::vector<CaptureDisplay>& displays) {
    for (const auto& d : displays)
        if (d.frame.contains(p)) return &d;
    return nullptr;
}

// Written whole or not at all; a failure is ignored, the file is only a diagnostic.
void writeDiagnosticHeader(const std::filesystem::path& file, const CursorTracker::Recording& r) {
    std::string text = "captureRect: " + diagnosticRectText(r.captureRect) + "\n";
    for (std::size_t i = 0; i < r.displays.size(); ++i) {
        const auto& d = r.displays[i];
        const std::string frame = diagnosticRectText(d.frame);
        text += "screen[" + std::to_string(i) + "]: frame=" + frame + " displayID=" + std::to_string(d.displayID) +
                "\n";
    }
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return;
    }
    std::error_code ignored;
    std::filesystem::rename(partial, file, ignored);
}

}  // namespace

std::string diagnosticRectText(Rect rect) {
    return "(" + shortestNumber(rect.origin.x) + ", " + shortestNumber(rect.origin.y) + ", " +
           shortestNumber(rect.size.width) + ", " + shortestNumber(rect.size.height) + ")";
}

Point normalisedCursorPosition(Point mouse, const std::vector<CaptureDisplay>& displays, Rect captureRect) {
    const CaptureDisplay* display = displayContaining(mouse, displays);
    if (!display || captureRect.size.width <= 0 || captureRect.size.height <= 0) return {-1, -1};
    // Screen frames and display bounds are the same rectangles here, both top-left.
    const Rect& d = display->frame;
    const double localX = (mouse.x - d.origin.x) / d.size.width;
    const double localY = (mouse.y - d.origin.y) / d.size.height;
    return {(d.origin.x - captureRect.origin.x + localX * d.size.width) / captureRect.size.width,
            (d.origin.y - captureRect.origin.y + localY * d.size.height) / captureRect.size.height};
}

CursorShape recordedCursorShape(SystemCursor cursor) {
    switch (cursor) {
        case SystemCursor::IBeam:
            return CursorShape::iBeam;
        case SystemCursor::PointingHand:
            return CursorShape::pointingHand;
        case SystemCursor::OpenHand:
            return CursorShape::openHand;
        case SystemCursor::ClosedHand:
            return CursorShape::closedHand;
        case SystemCursor::Crosshair:
            return CursorShape::crosshair;
        case SystemCursor::ResizeLeftRight:
            return CursorShape::resizeLeftRight;
        case SystemCursor::ResizeUpDown:
            return CursorShape::resizeUpDown;
        case SystemCursor::Arrow:
        case SystemCursor::NotAllowed:
            return CursorShape::arrow;
    }
    return CursorShape::arrow;
}

CursorTracker::CursorTracker(std::shared_ptr<PointerSampler> sampler, const Clock& clock, TimerSource& timers,
                             std::function<bool()> isDrawing, InputTapFactory buttonTap)
    : sampler_(std::move(sampler)),
      clock_(clock),
      timers_(timers),
      isDrawing_(std::move(isDrawing)),
      tapFactory_(std::move(buttonTap)) {}

CursorTracker::~CursorTracker() { stop(); }

void CursorTracker::start(Recording recording) {
    stop();
    recording_ = std::move(recording);
    const Rect& c = recording_.captureRect;
    char line[160];
    std::snprintf(line, sizeof line, "[RC] Cursor tracking: captureRect=(%.0f,%.0f %.0fx%.0f) screens=%d",
                  c.origin.x, c.origin.y, c.size.width, c.size.height,
                  static_cast<int>(recording_.displays.size()));
    log(line);
    if (recording_.diagnosticFile) writeDiagnosticHeader(*recording_.diagnosticFile, recording_);
    events_.clear();
    events_.reserve(kReservedEvents);
    unrecordedPresses_ = 0;
    positionedTicks_ = 0;
    lastPosition_ = {-2, -2};
    lastShape_ = CursorShape::arrow;
    openTap();
    timer_ = timers_.start(kInterval, TimerRepeat::repeating, [this] { tick(); });
}

void CursorTracker::openTap() {
    alive_ = std::make_shared<int>(0);
    if (!tapFactory_) return;
    tapQueue_ = std::make_shared<SerialQueue>("zelvo.clicktap");
    InputTapCallbacks callbacks;
    const std::weak_ptr<const int> alive = alive_;
    callbacks.onButton = [this, alive](const ButtonEvent& event) {
        postToMainThread(alive, [this, event] { processTapButton(event); });
    };
    callbacks.onStop = [this, alive](const Error& error) {
        postToMainThread(alive, [this, error] {
            log("[RC] ⚠️ Click tap stopped: ", error.descriptionWithDomain(), ". Reading clicks from the samples.");
            tap_.reset();
        });
    };
    try {
        tap_ = tapFactory_(tapQueue_, std::move(callbacks));
    } catch (const std::exception& e) {
        tap_.reset();
        log("[RC] ⚠️ Click tap failed (", std::string_view(e.what()), "). Reading clicks from the samples.");
    }
    if (tap_) log("[RC] Click tracking started (XInput2 raw button events)");
}

void CursorTracker::stop() {
    timer_.reset();
    if (tap_) {
        tap_->stop();
        tap_.reset();
    }
    tapQueue_.reset();
    alive_.reset();
}

namespace {

int buttonBit(int button) {
    return button == 1 ? kLeftButton : button == 3 ? kRightButton : button == 2 ? kMiddleButton : 0;
}

}  // namespace

void CursorTracker::processTapButton(const ButtonEvent& event) {
    if (!isRunning() || !tap_) return;
    std::optional<CursorEvent::EventType::Kind> kind;
    if (event.button == 1)
        kind = event.pressed ? CursorEvent::EventType::Kind::leftClick : CursorEvent::EventType::Kind::leftRelease;
    else if (event.button == 3 && event.pressed)
        kind = CursorEvent::EventType::Kind::rightClick;
    if (!kind || (isDrawing_ && isDrawing_())) return;
    const int bit = buttonBit(event.button);
    if (!event.pressed && (unrecordedPresses_ & bit)) {
        // The release of a press that was left out.
        unrecordedPresses_ &= ~bit;
        return;
    }
    // Judged by the server's stamp, not by when it arrives: a press inside a pause that reaches us
    // after Resume is still the pause's, one just after Resume counts.
    const AtomicPauseFlag* pause = recording_.pauseFlag;
    const std::optional<MediaTime> kept = pause ? pause->keptTime(event.time) : std::optional<MediaTime>(event.time);
    const auto sample = sampler_ ? sampler_->sample() : std::nullopt;
    if (!kept || (sample && sample->overOwnWindow)) {
        if (event.pressed) unrecordedPresses_ |= bit;
        return;
    }
    if (event.pressed) unrecordedPresses_ &= ~bit;
    const double t = std::max(0.0, (*kept - recording_.startTime).seconds());
    const Point position =
        sample ? normalisedCursorPosition(sample->location, recording_.displays, recording_.captureRect) : lastPosition_;
    record(t, position, *kind, sample ? recordedCursorShape(sample->cursor) : lastShape_);
}

void CursorTracker::followButtonsWhilePaused() {
    const auto sample = sampler_ ? sampler_->sample() : std::nullopt;
    if (!sample) return;
    // Nothing is recorded, but a press in the pause is not the take's (so the first press after
    // Resume is new), and its release is not either; a press recorded before the pause keeps its
    // button held until the take runs again, and its release is recorded then.
    const int pressed = sample->buttons & ~lastMouseButtons_;
    unrecordedPresses_ |= pressed;
    const int letGo = lastMouseButtons_ & ~sample->buttons & unrecordedPresses_;
    unrecordedPresses_ &= ~letGo;
    lastMouseButtons_ = (lastMouseButtons_ | pressed) & ~letGo;
}

void CursorTracker::record(double timestamp, Point position, CursorEvent::EventType::Kind kind, CursorShape shape) {
    CursorEvent event;
    event.id = Uuid::random();
    event.timestamp = timestamp;
    event.position = position;
    event.type.kind = kind;
    event.cursorShape = shape;
    // A tap's event may reach the main thread after a later sample: the list stays in time order.
    const auto at = std::upper_bound(events_.begin(), events_.end(), timestamp,
                                     [](double t, const CursorEvent& e) { return t < e.timestamp; });
    events_.insert(at, std::move(event));
}

void CursorTracker::tick() {
    const AtomicPauseFlag* pause = recording_.pauseFlag;
    if (pause && pause->isPaused()) {
        if (!tap_) followButtonsWhilePaused();
        return;
    }
    const MediaTime offset = pause ? pause->totalPauseOffset() : MediaTime::zero();
    const double t = (clock_.now() - recording_.startTime - offset).seconds();

    const auto sample = sampler_ ? sampler_->sample() : std::nullopt;
    const Point mouse = sample ? sample->location : Point{-1e9, -1e9};
    const Point position = normalisedCursorPosition(mouse, recording_.displays, recording_.captureRect);
    if (position != Point{-1, -1}) {
        ++positionedTicks_;
        if (positionedTicks_ % 60 == 1 && recording_.diagnosticFile) {
            const CaptureDisplay* d = displayContaining(mouse, recording_.displays);
            const Rect& b = d->frame;
            char line[512];
            std::snprintf(line, sizeof line,
                          "t=%.1fs disp=%u mouse=(%.0f,%.0f) local=(%.3f,%.3f) db=(%.0f,%.0f,%.0f,%.0f) "
                          "pos=(%.3f,%.3f)\n",
                          t, d->displayID, mouse.x, mouse.y, (mouse.x - b.origin.x) / b.size.width,
                          (mouse.y - b.origin.y) / b.size.height, b.origin.x, b.origin.y, b.size.width,
                          b.size.height, position.x, position.y);
            appendToFile(line, *recording_.diagnosticFile);
        }
    }

    const int buttons = sample ? sample->buttons : 0;
    if (isDrawing_ && isDrawing_()) {
        lastMouseButtons_ = buttons;
        return;
    }
    std::optional<CursorEvent::EventType::Kind> kind;
    const bool left = buttons & kLeftButton, wasLeft = lastMouseButtons_ & kLeftButton;
    const bool right = buttons & kRightButton, wasRight = lastMouseButtons_ & kRightButton;
    // With a tap, the tap reports every press and release.
    if (!tap_ && left && !wasLeft)
        kind = CursorEvent::EventType::Kind::leftClick;
    else if (!tap_ && !left && wasLeft)
        kind = CursorEvent::EventType::Kind::leftRelease;
    else if (!tap_ && right && !wasRight)
        kind = CursorEvent::EventType::Kind::rightClick;
    lastMouseButtons_ = buttons;
    if (kind) {
        // A press on the program's own window is left out, and so is its release.
        const int bit = *kind == CursorEvent::EventType::Kind::rightClick ? kRightButton : kLeftButton;
        if (*kind == CursorEvent::EventType::Kind::leftRelease) {
            if (unrecordedPresses_ & bit) kind.reset();
            unrecordedPresses_ &= ~bit;
        } else if (sample && sample->overOwnWindow) {
            unrecordedPresses_ |= bit;
            kind.reset();
        } else {
            unrecordedPresses_ &= ~bit;
        }
    }

    const CursorShape shape = sample ? recordedCursorShape(sample->cursor) : CursorShape::arrow;
    if (!kind) {
        if (position == lastPosition_ && shape == lastShape_) return;
        kind = CursorEvent::EventType::Kind::move;
    }
    lastPosition_ = position;
    lastShape_ = shape;
    record(t, position, *kind, shape);
}

}  // namespace zelvo
