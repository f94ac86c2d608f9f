#include "model/TouchGesture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace zelvo {
namespace {

constexpr EnumCase<TouchGestureKind> kKinds[] = {
    {TouchGestureKind::tap, "tap"},
    {TouchGestureKind::doubleTap, "doubleTap"},
    {TouchGestureKind::longPress, "longPress"},
    {TouchGestureKind::drag, "drag"},
    {TouchGestureKind::swipe, "swipe"},
    {TouchGestureKind::pinch, "pinch"},
    {TouchGestureKind::spread, "spread"},
    {TouchGestureKind::rotate, "rotate"},
};

constexpr EnumCase<TouchDirection> kDirections[] = {{TouchDirection::up, "up"},
                                                    {TouchDirection::down, "down"},
                                                    {TouchDirection::left, "left"},
                                                    {TouchDirection::right, "right"}};

constexpr auto kPointKeys = [](auto& io, auto& p) {
    io("time", p.time);
    io("position", p.position);
};

constexpr auto kFingerKeys = [](auto& io, auto& f) {
    io("id", f.id);
    io("path", f.path);
};

constexpr auto kGestureKeys = [](auto& io, auto& g) {
    io("id", g.id);
    io("kind", g.kind);
    io("startTime", g.startTime);
    io("duration", g.duration);
    io("fingers", g.fingers);
    io("fingerCount", g.fingerCount);
    io("direction", g.direction);
};

constexpr TouchGestureKindInfo kKindInfo[] = {
    {"Tap", "hand.tap", 1, 5, 1, 0.4},
    {"Double tap", "hand.tap.fill", 1, 5, 1, 0.5},
    {"Press & hold", "hand.point.up.left.fill", 1, 5, 1, 1.2},
    {"Drag", "hand.draw", 1, 1, 1, 0.8},
    {"Swipe", "hand.draw.fill", 1, 5, 1, 0.8},
    {"Pinch", "arrow.down.right.and.arrow.up.left", 2, 5, 2, 0.8},
    {"Spread", "arrow.up.left.and.arrow.down.right", 2, 5, 2, 0.8},
    {"Rotate", "arrow.clockwise", 2, 2, 2, 0.8},
};

constexpr TouchDirectionInfo kDirectionInfo[] = {
    {{0, -1}, "arrow.up", "up"},
    {{0, 1}, "arrow.down", "down"},
    {{-1, 0}, "arrow.left", "left"},
    {{1, 0}, "arrow.right", "right"},
};

constexpr int kMovingSamples = kTouchMovingSamples;
constexpr int kRotateSamples = 28;
constexpr double kFingerSpacing = 0.06;
constexpr double kRippleAfterEnd = 0.36;

// `count` offsets along `axis`, `spacing` apart and centred on zero.
std::vector<Point> lineOffsets(int count, Point axis, double spacing) {
    if (count < 2) return {Point{}};
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(axis * (spacing * (i - (count - 1) / 2.0)));
    return out;
}

}  // namespace

const TouchGestureKindInfo& touchKindInfo(TouchGestureKind kind) { return kKindInfo[static_cast<std::size_t>(kind)]; }

int clampedFingerCount(TouchGestureKind kind, int requested) {
    const TouchGestureKindInfo& info = touchKindInfo(kind);
    return std::max(info.minFingers, std::min(requested, info.maxFingers));
}

const TouchDirectionInfo& touchDirectionInfo(TouchDirection direction) {
    return kDirectionInfo[static_cast<std::size_t>(direction)];
}

double touchEase(double s) { return s < 0.5 ? 2 * s * s : 1 - (2 - 2 * s) * (2 - 2 * s) / 2; }

TouchFinger easedTouchFinger(Point from, Point to, int samples, double duration) {
    samples = std::max(samples, 2);
    TouchFinger finger;
    finger.path.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double s = double(i) / (samples - 1);
        finger.path.push_back({duration * s, from + (to - from) * touchEase(s)});
    }
    return finger;
}

const EnumTable<TouchGestureKind>& enumTable(TouchGestureKind) {
    static constexpr EnumTable<TouchGestureKind> table{"TouchGestureKind", kKinds};
    return table;
}

const EnumTable<TouchDirection>& enumTable(TouchDirection) {
    static constexpr EnumTable<TouchDirection> table{"TouchDirection", kDirections};
    return table;
}

Point TouchFinger::position(double time) const {
    if (path.empty()) return {0.5, 0.5};
    if (path.size() == 1 || time <= path.front().time) return path.front().position;
    if (time >= path.back().time) return path.back().position;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const TouchPathPoint& a = path[i - 1];
        const TouchPathPoint& b = path[i];
        if (time > b.time) continue;
        const double span = b.time - a.time;
        const double f = span > 0 ? (time - a.time) / span : 1;
        return a.position + (b.position - a.position) * f;
    }
    return path.back().position;
}

std::vector<std::pair<Point, double>> TouchFinger::trail(double time, double window, int samples) const {
    std::vector<std::pair<Point, double>> out;
    if (path.size() < 2 || !(window > 0) || samples < 2) return out;
    double from = time - window;
    if (from < 0) {
        from = 0;
        if (!(time > 0)) return out;
    } else if (!(time > from)) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const double s = from + (time - from) * i / (samples - 1);
        out.emplace_back(position(s), time - s);
    }
    return out;
}

Point TouchGesture::center() const {
    double x = 0, y = 0;
    std::size_t count = 0;
    for (const TouchFinger& f : fingers) {
        for (const TouchPathPoint& p : f.path) {
            x += p.position.x;
            y += p.position.y;
            ++count;
        }
    }
    if (count == 0) return {0.5, 0.5};
    return {x / static_cast<double>(count), y / static_cast<double>(count)};
}

std::vector<TouchFinger> TouchGesture::makeFingers(TouchGestureKind kind, Point c, int fingerCount,
                                                   TouchDirection direction, double duration) {
    const int count = clampedFingerCount(kind, fingerCount);
    std::vector<TouchFinger> fingers;
    switch (kind) {
        case TouchGestureKind::tap:
        case TouchGestureKind::doubleTap:
        case TouchGestureKind::longPress:
            for (Point o : lineOffsets(count, {1, 0}, kFingerSpacing)) {
                TouchFinger finger;
                finger.path = {{0, c + o}};
                fingers.push_back(std::move(finger));
            }
            break;
        case TouchGestureKind::drag:
            fingers.push_back(easedTouchFinger({c.x - 0.12, c.y}, {c.x + 0.12, c.y}, kMovingSamples, duration));
            break;
        case TouchGestureKind::swipe: {
            const Point d = touchDirectionInfo(direction).vector;
            // Side by side across the motion.
            for (Point o : lineOffsets(count, {-d.y, d.x}, kFingerSpacing))
                fingers.push_back(easedTouchFinger(c - d * 0.1 + o, c + d * 0.1 + o, kMovingSamples, duration));
            break;
        }
        case TouchGestureKind::pinch:
        case TouchGestureKind::spread: {
            const bool pinch = kind == TouchGestureKind::pinch;
            const double r0 = pinch ? 0.14 : 0.03, r1 = pinch ? 0.03 : 0.14;
            for (int i = 0; i < count; ++i) {
                // Two fingers on the diagonal; more evenly round, the first straight above.
                const double a = count == 2 ? std::numbers::pi / 4 + i * std::numbers::pi
                                            : -std::numbers::pi / 2 + i * 2 * std::numbers::pi / count;
                const Point u{std::cos(a), std::sin(a)};
                fingers.push_back(easedTouchFinger(c + u * r0, c + u * r1, kMovingSamples, duration));
            }
            break;
        }
        case TouchGestureKind::rotate:
            // A quarter turn clockwise on screen (y grows downward), always two fingers.
            for (const double a0 : {0.0, std::numbers::pi}) {
                TouchFinger finger;
                finger.path.reserve(kRotateSamples);
                for (int i = 0; i < kRotateSamples; ++i) {
                    const double s = double(i) / (kRotateSamples - 1);
                    const double a = a0 + std::numbers::pi / 2 * touchEase(s);
                    finger.path.push_back({duration * s, {c.x + 0.1 * std::cos(a), c.y + 0.1 * std::sin(a)}});
                }
                fingers.push_back(std::move(finger));
            }
            break;
    }
    return fingers;
}

TouchGesture TouchGesture::made(TouchGestureKind kind, double startTime) {
    const TouchGestureKindInfo& info = touchKindInfo(kind);
    TouchGesture g;
    g.kind = kind;
    g.startTime = startTime;
    g.duration = info.defaultDuration;
    g.fingerCount = info.defaultFingers;
    g.direction = TouchDirection::up;
    g.fingers = makeFingers(kind, {0.5, 0.5}, g.fingerCount, g.direction, g.duration);
    return g;
}

TouchGesture TouchGesture::madeWithin(TouchGestureKind kind, double playhead, double timelineDuration) {
    const double latest = timelineDuration - touchKindInfo(kind).defaultDuration;
    return made(kind, std::max(std::min(playhead, latest), 0.0));
}

std::vector<double> TouchGesture::rippleFractions(TouchGestureKind kind, double progress, double afterEnd) {
    const auto inside = [](double f) { return f > 0 && f < 1; };
    switch (kind) {
        case TouchGestureKind::tap:
            if (inside(progress)) return {progress};
            return {};
        case TouchGestureKind::doubleTap: {
            const double q = 2 * progress;
            if (inside(q)) return {q};
            if (q >= 1 && q < 2) return {q - 1};
            return {};
        }
        default: {
            const double f = afterEnd / kRippleAfterEnd;
            if (inside(f)) return {f};
            return {};
        }
    }
}

void TouchGesture::convert(TouchGestureKind newKind) {
    if (newKind == kind) return;
    const Point c = center();
    kind = newKind;
    fingerCount = clampedFingerCount(newKind, fingerCount);
    if (newKind == TouchGestureKind::tap) duration = 0.4;
    fingers = makeFingers(kind, c, fingerCount, direction, duration);
}

void TouchGesture::retime(double newDuration) {
    if (duration > 0 && newDuration > 0) {
        const double scale = newDuration / duration;
        for (TouchFinger& f : fingers)
            for (TouchPathPoint& p : f.path) p.time *= scale;
        duration = newDuration;
        return;
    }
    // Written so that NaN gives the floor too.
    duration = newDuration > 0.05 ? newDuration : 0.05;
}

void TouchGesture::retimeWithin(double newDuration, double timelineDuration) {
    const double room = std::max(timelineDuration - startTime, kMinTouchGestureDuration);
    retime(newDuration > room ? room : newDuration);
}

void TouchGesture::rebuildFingers() {
    fingerCount = clampedFingerCount(kind, fingerCount);
    fingers = makeFingers(kind, center(), fingerCount, direction, duration);
}

void TouchGesture::move(Point centerTo) {
    const bool any = std::any_of(fingers.begin(), fingers.end(), [](const TouchFinger& f) { return !f.path.empty(); });
    if (!any) return;
    const Point shift = centerTo - center();
    for (TouchFinger& f : fingers)
        for (TouchPathPoint& p : f.path) p.position = p.position + shift;
}

std::string TouchGesture::detailLabel() const {
    std::string text(touchKindInfo(kind).title);
    if (kind == TouchGestureKind::swipe) text += " " + std::string(touchDirectionInfo(direction).word);
    if (fingerCount > 1) text += " · " + std::to_string(fingerCount) + " fingers";
    return text;
}

std::string TouchGesture::timingLabel() const {
    char length[64];
    std::snprintf(length, sizeof length, "%.1fs", duration);
    return formatTouchTime(startTime) + " · " + length;
}

std::string formatTouchTime(double t) {
    // Tenths first, so a time just below a whole minute reads as that minute.
    const double tenths = std::round(t * 10) / 10;
    if (!std::isfinite(tenths) || std::abs(tenths) > 1e15) return "0:00.0";
    const auto minutes = static_cast<long long>(std::trunc(tenths)) / 60;
    const double seconds = std::fmod(tenths, 60.0);
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%04.1f", minutes, seconds);
    return text;
}

void encode(Json& out, const TouchPathPoint& p) { encodeRecord(out, p, kPointKeys); }
void decode(const Json& in, TouchPathPoint& p) { decodeRecord(in, p, DecoderKind::strict, kPointKeys); }
void encode(Json& out, const TouchFinger& f) { encodeRecord(out, f, kFingerKeys); }
void decode(const Json& in, TouchFinger& f) {
    decodeRecord(in, f, DecoderKind::strict, kFingerKeys);
    if (f.path.size() > kMaxTouchPathPoints) f.path.resize(kMaxTouchPathPoints);
}
void encode(Json& out, const TouchGesture& g) { encodeRecord(out, g, kGestureKeys); }

void decode(const Json& in, TouchGesture& g) {
    Decoder io(in, DecoderKind::strict);
    g = TouchGesture{};
    if (io.contains("id")) io("id", g.id);  // a missing id keeps the fresh one
    io("kind", g.kind);
    io("startTime", g.startTime);
    io("duration", g.duration);
    io("fingers", g.fingers);
    if (g.fingers.size() > kMaxTouchFingers) g.fingers.resize(kMaxTouchFingers);
    g.fingerCount = std::max<int>(1, static_cast<int>(g.fingers.size()));
    if (io.contains("fingerCount")) io("fingerCount", g.fingerCount);
    if (io.contains("direction")) io("direction", g.direction);
}

}  // namespace zelvo
