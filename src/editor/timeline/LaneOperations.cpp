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

void sortEventsByTime(EditorState& editor) {
    const auto& events = editor.timeline().cursorEvents();
    if (std::is_sorted(events.begin(), events.end(),
                       [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; }))
        return;
    auto sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; });
    editor.timeline().setCursorEvents(std::move(sorted));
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

double zoomDuration(const CursorEvent& event, const CursorSettings& settings) {
    return event.zoomDurationOverride.value_or(settings.clickZoomDuration);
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
        sortEventsByTime(editor);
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

std::optional<std::size_t> cursorEventIndex(const Timeline& timeline, const Uuid& id) {
    const auto& events = timeline.cursorEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id) return i;
    return std::nullopt;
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
    if (handle_ == Handle::start) sortEventsByTime(editor);
    const auto index = cursorEventIndex(editor.timeline(), eventID_);
    if (!index) return std::nullopt;
    const double duration = zoomDuration(editor.timeline().cursorEvents()[*index], editor.cursorSettings());
    send(editor, AnalyticsEvent::cursorZoomDurationResized,
         {{"duration", duration}, {"handle", std::string(handle_ == Handle::start ? "start" : "end")}});
    return duration;
}

void resetZoomDuration(EditorState& editor, const Uuid& eventID) {
    if (const auto index = cursorEventIndex(editor.timeline(), eventID)) {
        editor.pushUndo();
        CursorEvent event = editor.timeline().cursorEvents()[*index];
        event.zoomDurationOverride.reset();
        editor.timeline().setCursorEvent(*index, std::move(event));
    }
    send(editor, AnalyticsEvent::cursorZoomDurationReset, {{"default", editor.cursorSettings().clickZoomDuration}});
}

void deleteZoomEvent(EditorState& editor, const Uuid& eventID) {
    if (!cursorEventIndex(editor.timeline(), eventID)) return;
    deleteZoomEvents(editor, {eventID});
}

// ---- touch gestures -----------------------------------------------------------------------------

const TouchKindInfo& touchKindInfo(TouchGestureKind kind) {
    static const TouchKindInfo table[] = {
        {"Tap", "hand.tap", 0.4, 1},
        {"Double tap", "hand.tap.fill", 0.5, 1},
        {"Press & hold", "hand.point.up.left.fill", 1.2, 1},
        {"Drag", "hand.draw", 0.8, 1},
        {"Swipe", "hand.draw.fill", 0.8, 1},
        {"Pinch", "arrow.down.right.and.arrow.up.left", 0.8, 2},
        {"Spread", "arrow.up.left.and.arrow.down.right", 0.8, 2},
        {"Rotate", "arrow.clockwise", 0.8, 2},
    };
    return table[static_cast<std::size_t>(kind)];
}

std::vector<TouchFinger> makeFingers(TouchGestureKind kind, Point center, int fingerCount, TouchDirection direction,
                                     double duration) {
    Point step{0, 0};
    switch (direction) {
        case TouchDirection::up: step = {0, -0.2}; break;
        case TouchDirection::down: step = {0, 0.2}; break;
        case TouchDirection::left: step = {-0.2, 0}; break;
        case TouchDirection::right: step = {0.2, 0}; break;
    }
    std::vector<TouchFinger> fingers(static_cast<std::size_t>(std::max(fingerCount, 1)));
    for (std::size_t i = 0; i < fingers.size(); ++i) {
        auto& path = fingers[i].path;
        const double side = fingers.size() == 1 ? 0 : (i == 0 ? -1 : 1);
        switch (kind) {
            case TouchGestureKind::tap:
            case TouchGestureKind::doubleTap:
            case TouchGestureKind::longPress:
                path = {{0, center}, {duration, center}};
                break;
            case TouchGestureKind::drag:
            case TouchGestureKind::swipe:
                path = {{0, {center.x - step.x / 2, center.y - step.y / 2}},
                        {duration, {center.x + step.x / 2, center.y + step.y / 2}}};
                break;
            case TouchGestureKind::pinch:
                path = {{0, {center.x + side * 0.15, center.y + side * 0.15}},
                        {duration, {center.x + side * 0.04, center.y + side * 0.04}}};
                break;
            case TouchGestureKind::spread:
                path = {{0, {center.x + side * 0.04, center.y + side * 0.04}},
                        {duration, {center.x + side * 0.15, center.y + side * 0.15}}};
                break;
            case TouchGestureKind::rotate: {
                constexpr int kSteps = 8;
                for (int k = 0; k <= kSteps; ++k) {
                    const double a = std::numbers::pi / 2 * k / kSteps + (side < 0 ? std::numbers::pi : 0);
                    path.push_back({duration * k / kSteps,
                                    {center.x + 0.12 * std::cos(a), center.y + 0.12 * std::sin(a)}});
                }
                break;
            }
        }
    }
    return fingers;
}

Uuid addTouchGesture(EditorState& editor, TouchGestureKind kind) {
    editor.pushUndo();
    const TouchKindInfo& info = touchKindInfo(kind);
    TouchGesture gesture;
    gesture.kind = kind;
    gesture.startTime = std::min(std::max(editor.timeline().duration() - 0.1, 0.0), editor.playhead());
    gesture.duration = info.duration;
    gesture.fingerCount = info.fingers;
    gesture.direction = TouchDirection::up;
    gesture.fingers = makeFingers(kind, {0.5, 0.5}, info.fingers, TouchDirection::up, info.duration);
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
    const double oldDuration = it->duration;
    switch (kind_) {
        case Kind::move:
            it->startTime = std::max(std::min(std::max(timeline - *snapDuration_, 0.0), *snapStart_ + dt), 0.0);
            break;
        case Kind::left: {
            const double end = *snapStart_ + *snapDuration_;
            const double start = std::max(std::min(end - kMinGestureDuration, *snapStart_ + dt), 0.0);
            it->startTime = start;
            it->duration = end - start;
            break;
        }
        case Kind::right:
            it->duration = std::max(std::min(std::max(timeline - it->startTime, kMinGestureDuration),
                                             *snapDuration_ + dt),
                                    kMinGestureDuration);
            break;
    }
    // The finger paths keep pace with the gesture's new length, so a trimmed swipe still finishes.
    if (it->duration != oldDuration && oldDuration > 0) {
        const double scale = it->duration / oldDuration;
        for (auto& finger : it->fingers)
            for (auto& point : finger.path) point.time *= scale;
    }
    editor.timeline().setTouchGestures(std::move(gestures));
    return true;
}

void changeGestureKind(EditorState& editor, const Uuid& gestureID, TouchGestureKind kind) {
    editor.pushUndo();
    auto gestures = editor.timeline().touchGestures();
    auto it = findByID(gestures, gestureID);
    if (it != gestures.end() && it->kind != kind) {
        const TouchKindInfo& info = touchKindInfo(kind);
        it->kind = kind;
        it->fingerCount = info.fingers;
        it->fingers = makeFingers(kind, it->center(), info.fingers, it->direction, it->duration);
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
