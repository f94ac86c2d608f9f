#include "model/TouchGesture.h"

#include <algorithm>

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

}  // namespace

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

void encode(Json& out, const TouchPathPoint& p) { encodeRecord(out, p, kPointKeys); }
void decode(const Json& in, TouchPathPoint& p) { decodeRecord(in, p, DecoderKind::strict, kPointKeys); }
void encode(Json& out, const TouchFinger& f) { encodeRecord(out, f, kFingerKeys); }
void decode(const Json& in, TouchFinger& f) { decodeRecord(in, f, DecoderKind::strict, kFingerKeys); }
void encode(Json& out, const TouchGesture& g) { encodeRecord(out, g, kGestureKeys); }

void decode(const Json& in, TouchGesture& g) {
    Decoder io(in, DecoderKind::strict);
    g = TouchGesture{};
    if (io.contains("id")) io("id", g.id);  // a missing id keeps the fresh one
    io("kind", g.kind);
    io("startTime", g.startTime);
    io("duration", g.duration);
    io("fingers", g.fingers);
    g.fingerCount = std::max<int>(1, static_cast<int>(g.fingers.size()));
    if (io.contains("fingerCount")) io("fingerCount", g.fingerCount);
    if (io.contains("direction")) io("direction", g.direction);
}

}  // namespace zelvo
