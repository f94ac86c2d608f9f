#pragma once
// Samples the pointer sixty times a second while a recording runs and keeps its moves, clicks and
// cursor shapes as cursor events on the recorded media's timeline: host-clock time since the start,
// paused time left out, positions normalised to the captured area. Presses and releases come from
// the desktop's input tap with their own times, so a click shorter than a sample is kept; without a
// tap they are read from the samples' held buttons. Clicks on the program's own windows (the bar and
// its Pause button, the previews, the panels) are not the user's content and are left out, with
// their releases; so are presses stamped inside a pause, whenever they arrive.
// Thread: main thread.

#include "capture/AtomicPauseFlag.h"
#include "model/CursorEvent.h"
#include "platform/capture/ScreenContent.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"
#include "platform/input/InputTap.h"
#include "platform/input/PointerSampler.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

class CursorTracker {
public:
    static constexpr std::chrono::nanoseconds kInterval{1'000'000'000 / 60};
    static constexpr std::size_t kReservedEvents = 65'536;

    struct Recording {
        Rect captureRect;                      // points, global top-left coordinates
        MediaTime startTime;                   // host clock
        std::vector<CaptureDisplay> displays;  // in screen-list order
        const AtomicPauseFlag* pauseFlag = nullptr;
        std::optional<std::filesystem::path> diagnosticFile;  // "cursor_diag.txt" while diagnostics are on
    };

    // `isDrawing` tells whether the live drawing panel is taking the pointer (nothing is recorded
    // then); none means never. `buttonTap` opens the desktop's input tap at each start (it may
    // throw or give none); none means the samples' buttons are used.
    CursorTracker(std::shared_ptr<PointerSampler> sampler, const Clock& clock, TimerSource& timers,
                  std::function<bool()> isDrawing = {}, InputTapFactory buttonTap = {});
    ~CursorTracker();

    // Starts sampling for a new recording; events of an earlier one are dropped. The button state
    // of the last sample is kept, so a button released between two recordings shows as a release.
    void start(Recording recording);
    void stop();
    bool isRunning() const { return timer_ != nullptr; }
    bool hasTap() const { return tap_ != nullptr; }

    const std::vector<CursorEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    // One sample; the timer calls it.
    void tick();
    // A press or release from the tap, on the main thread; the pointer's place is read now.
    void processTapButton(const ButtonEvent& event);

private:
    void openTap();
    void followButtonsWhilePaused();
    void record(double timestamp, Point position, CursorEvent::EventType::Kind kind, CursorShape shape);

    std::shared_ptr<PointerSampler> sampler_;
    const Clock& clock_;
    TimerSource& timers_;
    std::function<bool()> isDrawing_;
    InputTapFactory tapFactory_;
    std::unique_ptr<InputTap> tap_;
    std::shared_ptr<SerialQueue> tapQueue_;
    // Replaced at each start, so a press posted for an earlier recording is dropped.
    std::shared_ptr<const int> alive_;
    std::unique_ptr<TimerHandle> timer_;
    Recording recording_;
    std::vector<CursorEvent> events_;
    int lastMouseButtons_ = 0;
    int unrecordedPresses_ = 0;  // PointerButton bits held down by a press that was left out
    std::uint64_t positionedTicks_ = 0;
    Point lastPosition_{-2, -2};
    CursorShape lastShape_ = CursorShape::arrow;
};

// The pointer's place within the captured area, (0, 0) top-left to (1, 1) bottom-right, not
// clamped; (-1, -1) when it is over no display or the area has no size.
Point normalisedCursorPosition(Point mouse, const std::vector<CaptureDisplay>& displays, Rect captureRect);

// The recorded shape for the pointer shape showing now; shapes the editor cannot draw count as the
// arrow.
CursorShape recordedCursorShape(SystemCursor cursor);

// "(x, y, width, height)" with each number in its shortest exact form ("1512.0", "0.5").
std::string diagnosticRectText(Rect rect);

}  // namespace zelvo
