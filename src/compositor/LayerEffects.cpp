#include "compositor/LayerEffects.h"

#include <algorithm>
#include <numbers>

namespace zelvo {

namespace {

using Type = VideoEffect::EffectType;

Image mirrored(const Image& image) {
    const double cx = image.extent().midX();
    return image.transformed(AffineTransform::translation(-cx, 0)
                                 .concatenated(AffineTransform::scale(-1, 1))
                                 .concatenated(AffineTransform::translation(cx, 0)));
}

Image vignetteOver(const Image& image, double v) {
    const Rect e = image.extent();
    const double m = std::max(e.width(), e.height());
    const Image shade = Image::radialGradient(e.center(), 0.2 * m + (0.55 - 0.2) * m / 2, 0.55 * m,
                                              Color::clear(), Color::black().withAlpha(0.9 * v), e);
    return shade.cropped(e).composited(image).blendedWithMask(Image(), image, MaskChannel::Alpha);
}

Image aberrated(const Image& image, double v, double k) {
    const double shift = 3 * v * k;
    const auto copy = [&](double dx, double degrees) {
        return image.translated(dx, 0).hueAdjusted(degrees * std::numbers::pi / 180).withOpacity(0.4);
    };
    const Image left = copy(-shift, -30);
    const Image middle = image.composited(left);
    return copy(shift, 30).screenBlended(middle);
}

}  // namespace

Image applyLayerEffects(const std::vector<VideoEffect>& effects, const Image& picture, double k) {
    Image out = picture;
    for (const auto& effect : effects) {
        if (!effect.isEnabled) continue;
        const double v = std::clamp(effect.intensity, 0.0, 1.0);
        const Rect box = out.extent();
        switch (effect.type) {
            case Type::blur:
                if (v > 0) out = out.gaussianBlurred(20 * v * k).cropped(box);
                break;
            case Type::pixelate:
                if (v > 0) out = out.gaussianBlurred(12 * v * k).cropped(box);
                break;
            case Type::vignette:
                if (v > 0) out = vignetteOver(out, v);
                break;
            case Type::bloom:
                out = out.colorControlsApplied(0.2 * v, 1, 1);
                if (v > 0) out = out.gaussianBlurred(3 * v * k).cropped(box);
                break;
            case Type::chromaAberration:
                out = aberrated(out, v, k).cropped(box);
                break;
            case Type::mirror:
                out = mirrored(out);
                break;
            case Type::noise:
            case Type::filmGrain:
            case Type::scanlines:
            case Type::glitch:
                break;
        }
    }
    return out;
}

}  // namespace zelvo
