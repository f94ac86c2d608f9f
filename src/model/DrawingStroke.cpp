#include "model/DrawingStroke.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr EnumCase<DrawingPalette> kPalettes[] = {{DrawingPalette::brand, "Brand"},
                                                  {DrawingPalette::warm, "Warm"},
                                                  {DrawingPalette::cool, "Cool"},
                                                  {DrawingPalette::fun, "Fun"}};

constexpr EnumCase<DrawingEvent::EventType> kEventTypes[] = {{DrawingEvent::EventType::start, "start"},
                                                             {DrawingEvent::EventType::move, "move"},
                                                             {DrawingEvent::EventType::end, "end"}};

constexpr CodableColor kBrand[] = {{0.5, 0.2, 1.0, 1}, {1.0, 0.3, 0.6, 1}, {1.0, 0.7, 0.2, 1}};
constexpr CodableColor kWarm[] = {{1.0, 0.15, 0.15, 1}, {1.0, 0.5, 0.1, 1}, {1.0, 0.95, 0.2, 1}};
constexpr CodableColor kCool[] = {{0.2, 0.3, 1.0, 1}, {0.1, 0.8, 1.0, 1}, {0.2, 1.0, 0.5, 1}};
constexpr CodableColor kFun[] = {{0.92, 0.26, 0.21, 1}, {0.18, 0.69, 0.35, 1}, {0.26, 0.52, 0.96, 1},
                                 {0.98, 0.74, 0.02, 1}, {0.91, 0.46, 0.67, 1}, {0.95, 0.95, 0.95, 1}};

constexpr auto kEventKeys = [](auto& io, auto& e) {
    io("id", e.id);
    io("timestamp", e.timestamp);
    io("position", e.position);
    io("type", e.type);
    io("color", e.color);
    io("strokeWidth", e.strokeWidth);
    io("strokeID", e.strokeID);
};

constexpr auto kStrokeKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("points", s.points);
    io("color", s.color);
    io("palette", s.palette);
    io("strokeWidth", s.strokeWidth);
    io("startTime", s.startTime);
    io("fadeDuration", s.fadeDuration);
};

}  // namespace

const EnumTable<DrawingPalette>& enumTable(DrawingPalette) {
    static constexpr EnumTable<DrawingPalette> table{"DrawingPalette", kPalettes};
    return table;
}

const EnumTable<DrawingEvent::EventType>& enumTable(DrawingEvent::EventType) {
    static constexpr EnumTable<DrawingEvent::EventType> table{"EventType", kEventTypes};
    return table;
}

std::span<const CodableColor> paletteColors(DrawingPalette palette) {
    switch (palette) {
        case DrawingPalette::brand:
            return kBrand;
        case DrawingPalette::warm:
            return kWarm;
        case DrawingPalette::cool:
            return kCool;
        case DrawingPalette::fun:
            return kFun;
    }
    return {};
}

DrawingStroke::Rgb DrawingStroke::gradientColor(double t) const {
    const auto colors = paletteColors(palette);
    const std::size_t n = colors.size();
    if (n == 0) return {color.red, color.green, color.blue};
    if (n == 1) return {colors[0].red, colors[0].green, colors[0].blue};
    const double x = t * static_cast<double>(n - 1);
    // Truncation toward zero, kept inside the last segment so positions past 1 extrapolate.
    const double whole = std::trunc(x);
    const std::size_t i = whole <= 0 ? 0 : std::min(static_cast<std::size_t>(whole), n - 2);
    const double f = x - static_cast<double>(i);
    const CodableColor& a = colors[i];
    const CodableColor& b = colors[i + 1];
    return {a.red + f * (b.red - a.red), a.green + f * (b.green - a.green), a.blue + f * (b.blue - a.blue)};
}

double DrawingStroke::lastPointTime() const { return points.empty() ? startTime : points.back().timestamp; }

double DrawingStroke::opacity(double time) const {
    if (time < startTime) return 0;
    const double last = lastPointTime();
    if (time <= last) return 1;
    return 1 - (time - last) / fadeDuration;
}

bool DrawingStroke::isShown(double time) const { return time >= startTime && opacity(time) > 0.01; }

void encode(Json& out, const DrawingEvent& e) { encodeRecord(out, e, kEventKeys); }
void decode(const Json& in, DrawingEvent& e) { decodeRecord(in, e, DecoderKind::strict, kEventKeys); }
void encode(Json& out, const DrawingStroke& s) { encodeRecord(out, s, kStrokeKeys); }
void decode(const Json& in, DrawingStroke& s) { decodeRecord(in, s, DecoderKind::strict, kStrokeKeys); }

}  // namespace zelvo
