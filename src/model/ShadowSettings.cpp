#include "model/ShadowSettings.h"

namespace zelvo {
namespace {

using ShadowStyle = ShadowSettings::ShadowStyle;
using BorderStyle = BorderSettings::BorderStyle;

constexpr EnumCase<ShadowStyle> kShadowStyles[] = {{ShadowStyle::solid, "Solid"},
                                                   {ShadowStyle::gradient, "Gradient"}};
constexpr EnumCase<BorderStyle> kBorderStyles[] = {{BorderStyle::solid, "Solid"},
                                                   {BorderStyle::gradient, "Gradient"},
                                                   {BorderStyle::animatedGradient, "Animated"}};

constexpr auto kShadowKeys = [](auto& io, auto& s) {
    io("isEnabled", s.isEnabled);
    io("color", s.color);
    io("opacity", s.opacity);
    io("radius", s.radius);
    io("offsetX", s.offsetX);
    io("offsetY", s.offsetY);
    io("style", s.style);
    io("gradientColors", s.gradientColors);
};

constexpr auto kBorderKeys = [](auto& io, auto& b) {
    io("isEnabled", b.isEnabled);
    io("color", b.color);
    io("width", b.width);
    io("opacity", b.opacity);
    io("style", b.style);
    io("gradientColors", b.gradientColors);
    io("animateGradient", b.animateGradient);
    io("animationSpeed", b.animationSpeed);
};

}  // namespace

const std::vector<CodableColor>& defaultGradientColors() {
    static const std::vector<CodableColor> colors{
        {0.4, 0.2, 1.0, 1.0}, {1.0, 0.3, 0.5, 1.0}, {0.2, 0.8, 1.0, 1.0}};
    return colors;
}

const EnumTable<ShadowStyle>& enumTable(ShadowStyle) {
    static constexpr EnumTable<ShadowStyle> table{"ShadowStyle", kShadowStyles};
    return table;
}

const EnumTable<BorderStyle>& enumTable(BorderStyle) {
    static constexpr EnumTable<BorderStyle> table{"BorderStyle", kBorderStyles};
    return table;
}

void encode(Json& out, const ShadowSettings& s) { encodeRecord(out, s, kShadowKeys); }
void decode(const Json& in, ShadowSettings& s) {
    s = ShadowSettings{};
    decodeRecord(in, s, DecoderKind::lenient, kShadowKeys);
}

void encode(Json& out, const BorderSettings& b) { encodeRecord(out, b, kBorderKeys); }
void decode(const Json& in, BorderSettings& b) {
    b = BorderSettings{};
    b.animationSpeed = BorderSettings::kDecodedAnimationSpeed;
    decodeRecord(in, b, DecoderKind::lenient, kBorderKeys);
}

}  // namespace zelvo
