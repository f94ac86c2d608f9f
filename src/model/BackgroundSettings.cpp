#include "model/BackgroundSettings.h"

namespace zelvo {
namespace {

using BackgroundType = BackgroundSettings::BackgroundType;
using AnimatedGradientStyle = BackgroundSettings::AnimatedGradientStyle;

constexpr EnumCase<BackgroundType> kTypes[] = {
    {BackgroundType::wallpaper, "Wallpaper"},
    {BackgroundType::gradient, "Gradient"},
    {BackgroundType::color, "Color"},
    {BackgroundType::image, "Image"},
};

constexpr EnumCase<AnimatedGradientStyle> kGradientStyles[] = {
    {AnimatedGradientStyle::aurora, "aurora"},
    {AnimatedGradientStyle::flow, "flow"},
    {AnimatedGradientStyle::waves, "waves"},
};

constexpr auto kBackgroundKeys = [](auto& io, auto& b) {
    io("type", b.type);
    io("color", b.color);
    io("gradientColors", b.gradientColors);
    io.url("imageURL", b.imageURL, UrlText::any);
    io("backgroundBlur", b.backgroundBlur);
    io("contentPadding", b.contentPadding);
    io("contentCornerRadius", b.contentCornerRadius);
    io("contentShadowOpacity", b.contentShadowOpacity);
    io("contentShadowRadius", b.contentShadowRadius);
    io("animatedGradient", b.animatedGradient);
};

}  // namespace

const EnumTable<BackgroundType>& enumTable(BackgroundType) {
    static constexpr EnumTable<BackgroundType> table{"BackgroundType", kTypes};
    return table;
}
const EnumTable<AnimatedGradientStyle>& enumTable(AnimatedGradientStyle) {
    static constexpr EnumTable<AnimatedGradientStyle> table{"AnimatedGradientStyle", kGradientStyles};
    return table;
}

Rect BackgroundSettings::contentArea(const Rect& canvas) const {
    return canvas.insetBy(canvas.width() * contentPadding, canvas.height() * contentPadding);
}

void encode(Json& out, const BackgroundSettings& b) { encodeRecord(out, b, kBackgroundKeys); }
void decode(const Json& in, BackgroundSettings& b) {
    decodeRecord(in, b, DecoderKind::strict, kBackgroundKeys);
}

}  // namespace zelvo
