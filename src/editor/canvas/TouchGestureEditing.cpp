#include "editor/canvas/TouchGestureEditing.h"

#include <algorithm>
#include <cmath>

namespace zelvo::editor {

namespace {

bool hasArea(const Rect& r) { return r.width() > 0 && r.height() > 0; }

}  // namespace

Point touchPointOnCanvas(Point normalised, const Rect& content) {
    return {content.minX() + normalised.x * content.width(), content.minY() + normalised.y * content.height()};
}

Point touchPointInContent(Point p, const Rect& content) {
    if (!hasArea(content)) return {0.5, 0.5};
    return {(p.x - content.minX()) / content.width(), (p.y - content.minY()) / content.height()};
}

TouchGesture gestureMovedTo(TouchGesture gesture, Point center) {
    gesture.move(center);
    return gesture;
}

TouchGesture gestureDraggedBetween(TouchGesture gesture, Point start, Point end) {
    gesture.fingers = {easedTouchFinger(start, end, kTouchMovingSamples, gesture.duration)};
    return gesture;
}

std::pair<Point, Point> dragEnds(const TouchGesture& gesture) {
    if (gesture.fingers.empty() || gesture.fingers.front().path.empty()) return {gesture.center(), gesture.center()};
    const auto& path = gesture.fingers.front().path;
    return {path.front().position, path.back().position};
}

std::vector<GestureHandle> gestureHandles(const TouchGesture& gesture, const Rect& content, double canvasHeight) {
    const double s = canvasHeight / 1080;
    std::vector<GestureHandle> handles;
    handles.push_back(
        {GestureHandleKind::move, touchPointOnCanvas(gesture.center(), content), kGestureHandleSide * s});
    const bool drag = gesture.kind == TouchGestureKind::drag && !gesture.fingers.empty() &&
                      !gesture.fingers.front().path.empty();
    if (drag) {
        const auto [a, b] = dragEnds(gesture);
        const double d = kGestureHandleSide * kGestureEndHandleScale * s;
        handles.push_back({GestureHandleKind::start, touchPointOnCanvas(a, content), d});
        handles.push_back({GestureHandleKind::end, touchPointOnCanvas(b, content), d});
    }
    return handles;
}

std::optional<GestureHandleKind> gestureHandleAt(const std::vector<GestureHandle>& handles, Point point) {
    // A drawn circle wins over a neighbour's wider hit area.
    for (const bool drawn : {true, false})
        for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
            const double reach = drawn ? it->diameter : std::max(it->diameter, kGestureHandleHitDiameter);
            if (std::hypot(point.x - it->center.x, point.y - it->center.y) <= reach / 2) return it->kind;
        }
    return std::nullopt;
}

TouchGesture gestureDragged(const TouchGesture& gesture, GestureHandleKind handle, Point pointer, const Rect& content,
                            std::pair<Point, Point> startEnd) {
    const Point at = touchPointInContent(pointer, content);
    if (handle == GestureHandleKind::move) return gestureMovedTo(gesture, at);
    // The other end as the timeline holds it now; as the drag began when the finger is gone.
    const bool hasPath = !gesture.fingers.empty() && !gesture.fingers.front().path.empty();
    const auto [a, b] = hasPath ? dragEnds(gesture) : startEnd;
    return handle == GestureHandleKind::start ? gestureDraggedBetween(gesture, at, b)
                                              : gestureDraggedBetween(gesture, a, at);
}

}  // namespace zelvo::editor
