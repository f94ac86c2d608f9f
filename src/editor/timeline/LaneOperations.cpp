#include "editor/timeline/LaneOperations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"

namespace zelvo::editor {
namespace {

void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

template <class T>
auto findByID(std::vector<T>& items, const Uuid& id) {
    return std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
}

}  // namespace

// ---- zoom clicks --------------------------------------------------------------------------------

const std::vector<std::size_t>& ClickIndex::clicks(const Timeline& timeline) {
    if (timeline_ == &timeline && revision_ == timeline.cursorEventsRevision()) return clicks_;
    timeline_ = &timeline;
    revision_ = timeline.cursorEventsRevision();
    clicks_.clear();
    const auto& events = timeline.cursorEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].type.isClick()) clicks_.push_back(i);
    return clicks_;
}

bool isOverExistingRegion(const std::vector<CursorEvent>& events, const std::vector<std::size_t>& clicks,
                          const CursorSettings& settings, double time) {
    for (std::size_t i : clicks) {
        const CursorEvent& e = events[i];
        if (e.timestamp <= time && time <= e.timestamp + zoomDuration(e, settings)) return true;
    }
    return false;
}

Uuid addZoomEvent(EditorState& editor, double time) {
    editor.pushUndo();
    CursorEvent event;
    event.id = Uuid::random();
    event.timestamp = time;
    event.position = Point{0.5, 0.5};
    event.type = CursorEvent::EventType{CursorEvent::EventType::Kind::leftClick};
    event.cursorShape = CursorShape::arrow;
    const auto& current = editor.timeline().cursorEvents();
    // Inserting after every event at or before `time` is the stable sort of the appended list.
    auto events = current;
    const auto at = std::upper_bound(events.begin(), events.end(), time,
                                     [](double t, const CursorEvent& e) { return t < e.timestamp; });
    if (std::is_sorted(current.begin(), current.end(),
                       [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; })) {
        events.insert(at, event);
        editor.timeline().setCursorEvents(std::move(events));
    } else {
        events.push_back(event);
        editor.timeline().setCursorEvents(std::move(events));
        sortCursorEventsByTime(editor.timeline());
    }
    editor.selectZoomEvent(event.id);
    return event.id;
}

std::set<Uuid> clicksBetween(const std::vector<CursorEvent>& events, const std::vector<std::size_t>& clicks,
                             double from, double to) {
    std::set<Uuid> out;
    for (std::size_t i : clicks)
        if (from <= events[i].timestamp && events[i].timestamp <= to) out.insert(events[i].id);
    return out;
}

void deleteZoomEvents(EditorState& editor, const std::set<Uuid>& ids) {
    if (ids.empty()) return;
    editor.pushUndo();
    auto events = editor.timeline().cursorEvents();
    std::erase_if(events, [&](const CursorEvent& e) { return ids.contains(e.id); });
    editor.timeline().setCursorEvents(std::move(events));
    if (editor.selectedZoomEventID() && ids.contains(*editor.selectedZoomEventID()))
        editor.setSelectedZoomEventID(std::nullopt);
}

bool ZoomHandleDrag::change(EditorState& editor, double translation, double pixelsPerSecond) {
    const auto index = cursorEventIndex(editor.timeline(), eventID_);
    if (!index) return false;
    CursorEvent event = editor.timeline().cursorEvents()[*index];
    if (!snapDuration_) {
        editor.pushUndo();
        snapDuration_ = zoomDuration(event, editor.cursorSettings());
        if (handle_ == Handle::start) snapTimestamp_ = event.timestamp;
    }
    const double dt = translation / pixelsPerSecond;
    if (handle_ == Handle::start) {
        const double end = *snapTimestamp_ + *snapDuration_;
        const double start = std::max(0.0, std::min(end - kMinZoomDuration, *snapTimestamp_ + dt));
        event.timestamp = start;
        event.zoomDurationOverride = end - start;
    } else {
        event.zoomDurationOverride = std::max(*snapDuration_ + dt, kMinZoomDuration);
    }
    // One element written in place: the drag never copies the whole list.
    editor.timeline().setCursorEvent(*index, std::move(event));
    return true;
}

std::optional<double> ZoomHandleDrag::end(EditorState& editor) {
    const bool moved = snapDuration_.has_value();
    snapTimestamp_.reset();
    snapDuration_.reset();
    if (!moved) return std::nullopt;
    if (handle_ == Handle::start) sortCursorEventsByTime(editor.timeline());
    const auto index = cursorEventIndex(editor.timeline(), eventID_);
    if (!index) return std::nullopt;
    const double duration = zoomDuration(editor.timeline().cursorEvents()[*index], editor.cursorSettings());
    send(editor, AnalyticsEvent::cursorZoomDurationResized,
         {{"duration", duration}, {"handle", std::string(handle_ == Handle::start ? "start" : "end")}});
    return duration;
}

void deleteZoomEvent(EditorState& editor, const Uuid& eventID) {
    if (!cursorEventIndex(editor.timeline(), eventID)) return;
    deleteZoomEvents(editor, {eventID});
}

// ---- touch gestures -----------------------------------------------------------------------------

Uuid addTouchGesture(EditorState& editor, TouchGestureKind kind) {
    editor.pushUndo();
    const TouchGesture gesture = TouchGesture::madeWithin(kind, editor.playhead(), editor.timeline().duration());
    auto gestures = editor.timeline().touchGestures();
    gestures.push_back(gesture);
    editor.timeline().setTouchGestures(std::move(gestures));
    editor.setSelectedTouchGestureID(gesture.id);
    editor.setRightPanelMode(RightPanelMode::touch);
    send(editor, AnalyticsEvent::touchGestureAdded, {{"kind", std::string(enumTable(kind).rawValue(kind))}});
    return gesture.id;
}

bool GestureDrag::change(EditorState& editor, double translation, double pixelsPerSecond) {
    auto gestures = editor.timeline().touchGestures();
    auto it = findByID(gestures, gestureID_);
    if (!began_) {
        began_ = true;
        editor.pushUndo();
    }
    if (kind_ == Kind::move) {
        editor.setSelectedTouchGestureID(gestureID_);
        editor.setRightPanelMode(RightPanelMode::touch);
    }
    if (it == gestures.end()) return false;
    if (!snapStart_) snapStart_ = it->startTime;
    if (!snapDuration_) snapDuration_ = it->duration;
    const double dt = translation / pixelsPerSecond;
    const double timeline = editor.timeline().duration();
    double newDuration = it->duration;
    switch (kind_) {
        case Kind::move:
            it->startTime = std::max(std::min(std::max(timeline - *snapDuration_, 0.0), *snapStart_ + dt), 0.0);
            break;
        case Kind::left: {
            const double end = *snapStart_ + *snapDuration_;
            const double start = std::max(std::min(end - kMinGestureDuration, *snapStart_ + dt), 0.0);
            it->startTime = start;
            newDuration = end - start;
            break;
        }
        case Kind::right:
            newDuration = std::max(std::min(std::max(timeline - it->startTime, kMinGestureDuration),
                                            *snapDuration_ + dt),
                                   kMinGestureDuration);
            break;
    }
    // The finger paths keep pace with the gesture's new length, so a trimmed swipe still finishes.
    if (newDuration != it->duration) it->retime(newDuration);
    editor.timeline().setTouchGestures(std::move(gestures));
    return true;
}

void changeGestureKind(EditorState& editor, const Uuid& gestureID, TouchGestureKind kind) {
    editor.pushUndo();
    auto gestures = editor.timeline().touchGestures();
    auto it = findByID(gestures, gestureID);
    if (it != gestures.end() && it->kind != kind) {
        it->convert(kind);
        editor.timeline().setTouchGestures(std::move(gestures));
    }
    editor.setSelectedTouchGestureID(gestureID);
    editor.setRightPanelMode(RightPanelMode::touch);
}

void deleteGesture(EditorState& editor, const Uuid& gestureID) {
    editor.pushUndo();
    if (editor.selectedTouchGestureID() == gestureID) editor.setSelectedTouchGestureID(std::nullopt);
    auto gestures = editor.timeline().touchGestures();
    std::erase_if(gestures, [&](const TouchGesture& g) { return g.id == gestureID; });
    editor.timeline().setTouchGestures(std::move(gestures));
}

// ---- view keyframes -----------------------------------------------------------------------------

std::string_view easingTitle(ViewKeyframe::ViewEasing easing) {
    static constexpr std::string_view titles[] = {"Linear", "Ease In", "Ease Out", "Ease In/Out", "Spring"};
    return titles[static_cast<std::size_t>(easing)];
}

std::string_view easingBadge(ViewKeyframe::ViewEasing easing) {
    static constexpr std::string_view badges[] = {"Lin", "In", "Out", "InOut", "Sprg"};
    return badges[static_cast<std::size_t>(easing)];
}

bool isKeyframeActive(const std::vector<ViewKeyframe>& sorted, std::size_t index, double playhead,
                      double duration) {
    if (index >= sorted.size()) return false;
    const double next = index + 1 < sorted.size() ? sorted[index + 1].time : duration;
    return playhead >= sorted[index].time && playhead < next;
}

void addKeyframeAtPlayhead(EditorState& editor) {
    editor.pushUndo();
    editor.addViewKeyframe(editor.playhead(), "View");
}

void moveKeyframe(EditorState& editor, const Uuid& id, double time) {
    auto keyframes = editor.viewKeyframes();
    auto it = findByID(keyframes, id);
    if (it == keyframes.end()) return;
    editor.pushUndo();
    it->time = std::max(std::min(time, editor.timeline().duration()), 0.0);
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [](const ViewKeyframe& a, const ViewKeyframe& b) { return a.time < b.time; });
    editor.setViewKeyframes(std::move(keyframes));
}

void setKeyframeEasing(EditorState& editor, const Uuid& id, ViewKeyframe::ViewEasing easing) {
    auto keyframes = editor.viewKeyframes();
    auto it = findByID(keyframes, id);
    if (it == keyframes.end()) return;
    editor.pushUndo();
    it->easing = easing;
    editor.setViewKeyframes(std::move(keyframes));
}

void deleteKeyframe(EditorState& editor, const Uuid& id) {
    auto keyframes = editor.viewKeyframes();
    if (findByID(keyframes, id) == keyframes.end()) return;
    editor.pushUndo();
    std::erase_if(keyframes, [&](const ViewKeyframe& k) { return k.id == id; });
    editor.setViewKeyframes(std::move(keyframes));
    if (editor.selectedKeyframeID() == id) editor.setSelectedKeyframeID(std::nullopt);
}

}  // namespace zelvo::editor
