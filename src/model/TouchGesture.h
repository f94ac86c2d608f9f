#pragma once
// Synthetic touch gestures placed on the timeline, with their finger paths and the sampling the
// drawing code uses. Positions are normalised to the screen content (origin top-left); path times
// are seconds from the gesture's start. Plain values, usable on any thread.

#include <string_view>
#include <utility>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

enum class TouchGestureKind { tap, doubleTap, longPress, drag, swipe, pinch, spread, rotate };
enum class TouchDirection { up, down, left, right };

const EnumTable<TouchGestureKind>& enumTable(TouchGestureKind);
const EnumTable<TouchDirection>& enumTable(TouchDirection);

struct TouchPathPoint {
    double time = 0;
    Point position;

    bool operator==(const TouchPathPoint&) const = default;
};

struct TouchFinger {
    Uuid id = Uuid::random();
    std::vector<TouchPathPoint> path;  // ascending time

    // The point at `time`, interpolated linearly; (0.5, 0.5) for an empty path.
    Point position(double time) const;
    // `samples` points over the `window` seconds up to `time`, oldest first, each with its age.
    std::vector<std::pair<Point, double>> trail(double time, double window, int samples) const;

    bool operator==(const TouchFinger&) const = default;
};

struct TouchGesture {
    Uuid id = Uuid::random();
    TouchGestureKind kind = TouchGestureKind::tap;
    double startTime = 0;  // seconds on the timeline
    double duration = 0.4;
    std::vector<TouchFinger> fingers;
    int fingerCount = 1;
    TouchDirection direction = TouchDirection::up;

    // The mean of all path points of all fingers; (0.5, 0.5) without points.
    Point center() const;

    bool operator==(const TouchGesture&) const = default;
};

void encode(Json& out, const TouchPathPoint& value);
void decode(const Json& in, TouchPathPoint& value);
void encode(Json& out, const TouchFinger& value);
void decode(const Json& in, TouchFinger& value);
void encode(Json& out, const TouchGesture& value);
void decode(const Json& in, TouchGesture& value);

}  // namespace zelvo
