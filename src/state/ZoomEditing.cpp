#include "state/ZoomEditing.h"

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"

#include <algorithm>

namespace zelvo {
namespace {

bool earlier(const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; }

void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

// The event at `index`, changed, moved to where a stable sort of the otherwise sorted list puts it.
void moveIntoPlace(std::vector<CursorEvent>& events, std::size_t index) {
    const auto at = events.begin() + static_cast<std::ptrdiff_t>(index);
    const double t = at->timestamp;
    if (index > 0 && t < events[index - 1].timestamp) {
        // Earlier: after every event before it at or before its new time.
        const auto to = std::upper_bound(events.begin(), at, t, [](double v, const CursorEvent& e) { return v < e.timestamp; });
        std::rotate(to, at, at + 1);
    } else if (index + 1 < events.size() && events[index + 1].timestamp < t) {
        // Later: before every event after it at or after its new time.
        const auto to = std::lower_bound(at + 1, events.end(), t, [](const CursorEvent& e, double v) { return e.timestamp < v; });
        std::rotate(at, at + 1, to);
    }
}

}  // namespace

double zoomDuration(const CursorEvent& event, const CursorSettings& settings) {
    return event.zoomDurationOverride.value_or(settings.clickZoomDuration);
}

std::optional<std::size_t> cursorEventIndex(const Timeline& timeline, const Uuid& id) {
    const auto& events = timeline.cursorEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id) return i;
    return std::nullopt;
}

void sortCursorEventsByTime(Timeline& timeline) {
    const auto& events = timeline.cursorEvents();
    if (std::is_sorted(events.begin(), events.end(), earlier)) return;
    auto sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(), earlier);
    timeline.setCursorEvents(std::move(sorted));
}

// Written so that NaN takes the floor too.
void setZoomStart(CursorEvent& event, double v) { event.timestamp = v >= 0 ? v : 0; }
void setZoomLength(CursorEvent& event, double v) { event.zoomDurationOverride = v > kMinZoomDuration ? v : kMinZoomDuration; }
void clearZoomLength(CursorEvent& event) { event.zoomDurationOverride.reset(); }

std::optional<CursorEvent> selectedZoom(const EditorState& editor) {
    const auto& id = editor.selectedZoomEventID();
    if (!id) return std::nullopt;
    const auto index = cursorEventIndex(editor.timeline(), *id);
    if (!index) return std::nullopt;
    return editor.timeline().cursorEvents()[*index];
}

bool updateSelectedZoom(EditorState& editor, const std::function<void(CursorEvent&)>& change) {
    const auto& id = editor.selectedZoomEventID();
    if (!id) return false;
    const auto index = cursorEventIndex(editor.timeline(), *id);
    if (!index) return false;
    const auto& current = editor.timeline().cursorEvents();
    const bool wasSorted = std::is_sorted(current.begin(), current.end(), earlier);
    auto events = current;
    change(events[*index]);
    // Readers find events by binary search on time, so the list stays in time order.
    if (wasSorted)
        moveIntoPlace(events, *index);
    else
        std::stable_sort(events.begin(), events.end(), earlier);
    editor.timeline().setCursorEvents(std::move(events));
    return true;
}

double zoomStartRangeEnd(const Timeline& timeline, const CursorEvent& event, const CursorSettings& settings) {
    return std::max({timeline.duration(), event.timestamp + zoomDuration(event, settings), 0.1});
}

void ZoomTimingDrag::change(EditorState& editor, double value) {
    const auto zoom = selectedZoom(editor);
    if (!zoom) return;
    if (!startRangeEnd_) {
        editor.pushUndo();
        startRangeEnd_ = zoomStartRangeEnd(editor.timeline(), *zoom, editor.cursorSettings());
    }
    if (field_ == Field::start) {
        const double end = *startRangeEnd_;
        updateSelectedZoom(editor, [&](CursorEvent& e) { setZoomStart(e, value > end ? end : value); });
    } else {
        updateSelectedZoom(editor, [&](CursorEvent& e) { setZoomLength(e, value); });
    }
}

void ZoomTimingDrag::end(EditorState& editor) {
    startRangeEnd_.reset();
    const auto zoom = selectedZoom(editor);
    const CursorSettings& settings = editor.cursorSettings();
    const bool start = field_ == Field::start;
    const double value = zoom ? (start ? zoom->timestamp : zoomDuration(*zoom, settings))
                              : (start ? 0.0 : settings.clickZoomDuration);
    send(editor, AnalyticsEvent::cursorZoomTimingEdited,
         {{"field", std::string(start ? "start" : "length")}, {"value", value}});
}

double ZoomTimingDrag::startRangeEnd(const EditorState& editor) const {
    if (startRangeEnd_) return *startRangeEnd_;
    const auto zoom = selectedZoom(editor);
    return zoom ? zoomStartRangeEnd(editor.timeline(), *zoom, editor.cursorSettings()) : 0.1;
}

void resetZoomDuration(EditorState& editor, const Uuid& eventID) {
    if (const auto index = cursorEventIndex(editor.timeline(), eventID)) {
        editor.pushUndo();
        CursorEvent event = editor.timeline().cursorEvents()[*index];
        clearZoomLength(event);
        editor.timeline().setCursorEvent(*index, std::move(event));
    }
    send(editor, AnalyticsEvent::cursorZoomDurationReset, {{"default", editor.cursorSettings().clickZoomDuration}});
}

}  // namespace zelvo
