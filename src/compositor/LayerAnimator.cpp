#include "compositor/LayerAnimator.h"

#include <algorithm>
#include <numbers>

namespace zelvo {

double layerAnimationEasing(LayerAnimation::EasingType easing, double x) {
    switch (easing) {
        case LayerAnimation::EasingType::linear:
            return x;
        case LayerAnimation::EasingType::easeIn:
            return x * x;
        case LayerAnimation::EasingType::easeOut:
            return 1 - (1 - x) * (1 - x);
        case LayerAnimation::EasingType::easeInOut:
        case LayerAnimation::EasingType::spring:
            return x < 0.5 ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2;
    }
    return x;
}

LayerAnimationState layerAnimationAt(LayerAnimation::AnimationType type, double g) {
    using T = LayerAnimation::AnimationType;
    LayerAnimationState s;
    s.opacity = g;
    const double away = 200 * (1 - g);
    switch (type) {
        case T::fade:
            break;
        case T::slideLeft:
            s.offset = {-away, 0};
            break;
        case T::slideRight:
            s.offset = {away, 0};
            break;
        case T::slideUp:
            s.offset = {0, -away};
            break;
        case T::slideDown:
            s.offset = {0, away};
            break;
        case T::scale:
        case T::bounce:
            s.scale = 0.3 + 0.7 * g;
            break;
        case T::rotate:
            s.rotation = 90 * (1 - g);
            break;
        case T::tilt:
            s.rotation = 15 * (1 - g);
            break;
    }
    return s;
}

namespace {

std::optional<double> animationShare(const LayerAnimation& a, double progress, bool entrance) {
    if (!a.isEnabled) return std::nullopt;
    const double t = entrance ? progress : 1 - progress;
    return layerAnimationEasing(a.easing, std::clamp(t, 0.0, 1.0));
}

LayerAnimationState combined(const LayerAnimationState& a, const LayerAnimationState& b) {
    return {a.opacity * b.opacity, a.scale * b.scale, a.offset + b.offset, a.rotation + b.rotation};
}

}  // namespace

LayerAnimationState layerAnimationState(const VideoLayer& layer, double p, double timelineDuration) {
    LayerAnimationState state;
    const auto& in = layer.entranceAnimation;
    if (in.isEnabled) {
        const double start = layer.trimStart + in.delay;
        const double progress = p < start ? 0 : p >= start + in.duration ? 1 : (p - start) / in.duration;
        if (auto g = animationShare(in, progress, true))
            state = combined(state, layerAnimationAt(in.type, *g));
    }
    const auto& out = layer.exitAnimation;
    if (out.isEnabled) {
        const double end = layer.trimEnd.value_or(timelineDuration);
        const double exitStart = end - out.duration - out.delay;
        const double progress = p < exitStart ? 0 : p >= end - out.delay ? 1 : (p - exitStart) / out.duration;
        if (auto g = animationShare(out, progress, false))
            state = combined(state, layerAnimationAt(out.type, *g));
    }
    return state;
}

Image animatedLayer(const Image& image, const LayerAnimationState& s, Point centre, double pointScale) {
    if (s.isIdentity() || image.isEmpty()) return image;
    Image out = s.opacity < 1 ? image.withOpacity(std::max(s.opacity, 0.0)) : image;
    const AffineTransform t =
        AffineTransform::translation(-centre.x, -centre.y)
            .concatenated(AffineTransform::scale(s.scale, s.scale))
            .concatenated(AffineTransform::rotation(s.rotation * std::numbers::pi / 180))
            .concatenated(AffineTransform::translation(centre.x + s.offset.x * pointScale,
                                                       centre.y + s.offset.y * pointScale));
    return out.transformed(t);
}

}  // namespace zelvo
