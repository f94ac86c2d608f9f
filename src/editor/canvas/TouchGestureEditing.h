#pragma once
// Editing a touch gesture on the canvas while the touch panel is open: the handles of the selected
// gesture (a move handle at its centre and, for a drag, a start and an end handle), where they sit
// over the screen content, and what dragging each writes into the gesture. Positions of gestures are
// fractions of the screen content (origin top-left); canvas points otherwise. Pure; any thread.

#include "model/TouchGesture.h"
#include "platform/core/Geometry.h"

#include <optional>
#include <vector>

namespace zelvo::editor {

// A fraction of the content rectangle as a canvas point, and back; without an area every point is
// its centre. Nothing is clamped: points off the content give fractions below 0 or above 1.
Point touchPointOnCanvas(Point normalised, const Rect& content);
Point touchPointInContent(Point canvasPoint, const Rect& content);

// All paths moved so that the gesture's centre (the mean of its path points) lands on `center`;
// a gesture without points stays as it is.
TouchGesture gestureMovedTo(TouchGesture gesture, Point center);
// A drag's fingers replaced by one finger of 24 points from `start` to `end` over its duration,
// eased in and out; kind, times, finger count and direction stay.
TouchGesture gestureDraggedBetween(TouchGesture gesture, Point start, Point end);

enum class GestureHandleKind { move, start, end };
struct GestureHandle {
    GestureHandleKind kind = GestureHandleKind::move;
    Point center;     // canvas points
    double diameter;  // canvas points
};
inline constexpr double kGestureHandleSide = 26;       // at a 1080-point-high canvas
inline constexpr double kGestureEndHandleScale = 0.8;  // the start and end handles beside the move one
inline constexpr double kGestureHandleDragMinimum = 1;

// The handles of `gesture`, back to front, on a canvas `canvasHeight` points high.
std::vector<GestureHandle> gestureHandles(const TouchGesture& gesture, const Rect& content, double canvasHeight);
// However small a handle is drawn, a press this close to its centre takes it (canvas points).
inline constexpr double kGestureHandleHitDiameter = 24;
// The frontmost handle whose circle holds `point`; else the frontmost whose hit area, at least
// `kGestureHandleHitDiameter` across, holds it.
std::optional<GestureHandleKind> gestureHandleAt(const std::vector<GestureHandle>& handles, Point point);

// What a drag of `handle` to the canvas point `pointer` makes of `gesture`, as the timeline holds it
// now; `startEnd` is the start and end as the drag began, for a gesture that has lost its points.
TouchGesture gestureDragged(const TouchGesture& gesture, GestureHandleKind handle, Point pointer, const Rect& content,
                            std::pair<Point, Point> startEnd);
// The first finger's first and last points (the centre without one).
std::pair<Point, Point> dragEnds(const TouchGesture& gesture);

}  // namespace zelvo::editor
