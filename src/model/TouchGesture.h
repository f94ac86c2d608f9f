#pragma once
// Synthetic touch gestures placed on the timeline, with their finger paths and the sampling the
// drawing code uses. Positions are normalised to the screen content (origin top-left); path times
// are seconds from the gesture's start. Plain values, usable on any thread.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Coding.h"

namespace zelvo {

enum class TouchGestureKind { tap, doubleTap, longPress, drag, swipe, pinch, spread, rotate };
enum class TouchDirection { up, down, left, right };

const EnumTable<TouchGestureKind>& enumTable(TouchGestureKind);
const EnumTable<TouchDirection>& enumTable(TouchDirection);

// What every creator and editor of gestures knows of a kind: the title shown in lists, the symbol,
// the bounds of the finger count and the defaults of a new gesture.
struct TouchGestureKindInfo {
    std::string_view title;
    std::string_view icon;
    int minFingers;
    int maxFingers;
    int defaultFingers;
    double defaultDuration;
};
const TouchGestureKindInfo& touchKindInfo(TouchGestureKind kind);
// Every list of kinds shows them in this order.
inline constexpr TouchGestureKind kTouchGestureKinds[] = {
    TouchGestureKind::tap,   TouchGestureKind::doubleTap, TouchGestureKind::longPress, TouchGestureKind::drag,
    TouchGestureKind::swipe, TouchGestureKind::pinch,     TouchGestureKind::spread,    TouchGestureKind::rotate};
// `requested` within the kind's bounds.
int clampedFingerCount(TouchGestureKind kind, int requested);

struct TouchDirectionInfo {
    Point vector;  // y grows downward
    std::string_view icon;
    std::string_view word;
};
const TouchDirectionInfo& touchDirectionInfo(TouchDirection direction);
inline constexpr TouchDirection kTouchDirections[] = {TouchDirection::up, TouchDirection::down, TouchDirection::left,
                                                      TouchDirection::right};

// The ease-in-out every moving finger path and a long press's growth follow, for s in 0..1.
double touchEase(double s);

// Shortest gesture a trim or a duration edit leaves.
inline constexpr double kMinTouchGestureDuration = 0.2;
// What a project file may hold per gesture and per finger; more is dropped when it is read, so a
// hand-made file cannot make every drawn frame scan without end.
inline constexpr std::size_t kMaxTouchFingers = 10;
inline constexpr std::size_t kMaxTouchPathPoints = 256;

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

// A finger of `samples` points (at least 2) from `from` to `to` along `touchEase`, evenly spaced in
// time from 0 to `duration`: the path of a drag.
TouchFinger easedTouchFinger(Point from, Point to, int samples, double duration);
inline constexpr int kTouchMovingSamples = 24;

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

    // The synthesised paths of a gesture of `kind` around `center`, each finger with a fresh id;
    // the count is clamped to the kind's bounds (store `clampedFingerCount` beside them).
    static std::vector<TouchFinger> makeFingers(TouchGestureKind kind, Point center, int fingerCount,
                                                TouchDirection direction, double duration);
    // A new gesture of `kind` at `startTime` with the kind's defaults, direction up, around the
    // content's centre. Every creator uses it, so gestures look the same wherever they were made.
    static TouchGesture made(TouchGestureKind kind, double startTime);
    // `made` at the playhead, started early enough that the whole gesture lies inside the timeline.
    static TouchGesture madeWithin(TouchGestureKind kind, double playhead, double timelineDuration);
    // The ripples to draw: a tap's progress, a double tap's two halves, and for the other kinds one
    // ripple over the first 0.36 s after the end.
    static std::vector<double> rippleFractions(TouchGestureKind kind, double progress, double afterEnd);

    // A new kind around the same centre, count clamped, 0.4 s for a tap; nothing for the same kind.
    void convert(TouchGestureKind newKind);
    // A new duration with the path times stretched in proportion; when either duration is not
    // positive the paths stay and the duration becomes at least 0.05 (also for NaN).
    void retime(double newDuration);
    // `retime` to at most what is left of the timeline after the start (at least the shortest
    // gesture), so a duration edit keeps the gesture inside the timeline.
    void retimeWithin(double newDuration, double timelineDuration);
    // The fingers made again for the current kind, count and direction around the current centre,
    // the count first clamped to the kind.
    void rebuildFingers();
    // Every path point translated so that `center()` becomes `centerTo`; unbounded.
    void move(Point centerTo);

    // "Swipe left · 3 fingers", "Double tap", "Pinch · 2 fingers".
    std::string detailLabel() const;
    // The list's timing line: the start as `formatTouchTime` and the duration, "0:05.0 · 0.4s".
    std::string timingLabel() const;

    bool operator==(const TouchGesture&) const = default;
};

// "m:ss.s" of a time in seconds, rounded to tenths before minutes and seconds are split (59.97 reads
// "1:00.0"); "0:00.0" for a time that is not finite.
std::string formatTouchTime(double seconds);

// Reading keeps at most `kMaxTouchFingers` fingers of at most `kMaxTouchPathPoints` points each.
void encode(Json& out, const TouchPathPoint& value);
void decode(const Json& in, TouchPathPoint& value);
void encode(Json& out, const TouchFinger& value);
void decode(const Json& in, TouchFinger& value);
void encode(Json& out, const TouchGesture& value);
void decode(const Json& in, TouchGesture& value);

}  // namespace zelvo
