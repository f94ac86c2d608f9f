#include "compositor/ExportLayerInfo.h"

#include "compositor/BeautyFilterProcessor.h"
#include "compositor/LayerEffects.h"
#include "compositor/MaskShapes.h"
#include "compositor/PerspectiveWarp.h"
#include "platform/core/Log.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace zelvo {

namespace {

std::atomic<bool> didLogCameraMask{false};

Image placedAtOrigin(const Image& image) {
    const Rect e = image.extent();
    return image.translated(-e.x(), -e.y());
}

std::string describe(const MaskShape& mask) { return std::string(mask.caseName()); }

}  // namespace

Homography skewHomography(double skewX, double skewY, Point origin, double pointScale) {
    const double a = skewX * std::numbers::pi / 6, b = skewY * std::numbers::pi / 6;
    // The canvas's 800-point viewing distance, in pixels of this frame.
    const double p = 0.00125 / pointScale;
    const double m00 = std::cos(a), m01 = -std::sin(b) * std::sin(a), m11 = std::cos(b);
    const double m20 = p * std::sin(a), m21 = p * std::sin(b) * std::cos(a);
    // Conjugated by the move to the box's top-left corner, which stays in place.
    const double ox = origin.x, oy = origin.y;
    const double w0 = 1 - m20 * ox - m21 * oy;
    return {m00 + ox * m20,
            m01 + ox * m21,
            -m00 * ox - m01 * oy + ox * w0,
            oy * m20,
            m11 + oy * m21,
            -m11 * oy + oy * w0,
            m20,
            m21,
            w0};
}

Size ExportLayerInfo::targetSize(Size render, Size layerSize) const {
    const double k = (1 - 2 * contentPadding) * (1 - 2 * layer.padding);
    return {k * render.width * layerSize.width, k * render.height * layerSize.height};
}

bool ExportLayerInfo::isHiddenAt(double t) const {
    for (const auto& [lower, upper] : hiddenRanges)
        if (lower <= t && t <= upper) return true;
    return false;
}

std::optional<Image> ExportLayerInfo::makeMask(const ExportLayerInfo& info) {
    const Size target = info.targetSize(info.renderSize, info.layer.size);
    return createMask(info.layer.mask, target,
                      {info.layer.cornerRadius, info.isScreen, info.isScreen ? info.contentCornerRadius : 0,
                       info.renderSize.height, info.cornerRadiusReferenceHeight});
}

Image ExportLayerInfo::render(const Image& source, Size renderSize, const ViewKeyframe::LayerState* ov,
                              double time) const {
    if (ov && !ov->isVisible) return {};
    const double W = renderSize.width, H = renderSize.height;

    Image img = placedAtOrigin(source.transformed(preferredTransform));
    const double w = img.extent().width(), h = img.extent().height();
    if (!(w > 0) || !(h > 0)) return {};

    const Size target = targetSize(renderSize, ov ? ov->size : layer.size);
    const double tw = target.width, th = target.height;
    if (!(tw > 0) || !(th > 0)) return {};

    // Fit: cover the box (or the crop reference box) and cut the excess evenly.
    if (!layer.cropReferenceSize) {
        const double s = std::max(tw / w, th / h);
        img = placedAtOrigin(img.transformed(AffineTransform::scale(s, s)));
        const double ws = img.extent().width(), hs = img.extent().height();
        img = img.cropped({(ws - tw) / 2, (hs - th) / 2, tw, th});
    } else {
        const Size ref = targetSize(renderSize, *layer.cropReferenceSize);
        const double s = std::max(ref.width / w, ref.height / h);
        img = placedAtOrigin(img.transformed(AffineTransform::scale(s, s)));
        const double ws = img.extent().width(), hs = img.extent().height();
        img =
            placedAtOrigin(img.cropped({(ws - ref.width) / 2, (hs - ref.height) / 2, ref.width, ref.height}));
        const double w2 = img.extent().width(), h2 = img.extent().height();
        const double x = layer.anchorPoint.x * (w2 - tw), y = layer.anchorPoint.y * (h2 - th);
        img = img.cropped({std::max(x, 0.0), std::max(y, 0.0), std::min(w2, tw), std::min(h2, th)});
    }
    img = placedAtOrigin(img);

    // The editor's effects work on the picture before the mask cuts it.
    if (!layer.effects.empty()) {
        const double ref = cornerRadiusReferenceHeight > 0 ? cornerRadiusReferenceHeight : 1080;
        img = applyLayerEffects(layer.effects, img, H / ref);
    }

    const MaskShape& maskShape = ov ? ov->mask : layer.mask;
    const double radius = ov ? std::max(layer.cornerRadius, ov->cornerRadius) : layer.cornerRadius;
    const std::optional<Image> mask = createMask(
        maskShape, target, {radius, isScreen, contentCornerRadius, H, cornerRadiusReferenceHeight});
    if (mask) img = img.blendedWithMask(Image(), mask->cropped(img.extent()), MaskChannel::Alpha);

    if (!isScreen && !didLogCameraMask.exchange(true)) {
        char line[256];
        std::snprintf(line, sizeof line, "%.3f ov.cr=%.3f", layer.cornerRadius, ov ? ov->cornerRadius : -1.0);
        char sizeText[64];
        std::snprintf(sizeText, sizeof sizeText, "%.0fx%.0f", tw, th);
        log(logText("[ExportLayerInfo] camera mask: layer.mask=", describe(layer.mask), " layer.cr=", line,
                    " ov.mask=", ov ? describe(ov->mask) : std::string("nil"),
                    " effectiveMask=", mask ? "YES" : "nil", " targetSize=", sizeText));
    }

    if (layer.border.isEnabled) {
        const MaskShape borderShape = mask ? layer.mask : MaskShape{};
        if (auto b =
                renderBorder(borderShape, target, layer.border.width, layer.border, layer.cornerRadius, time))
            img = b->composited(img);
    }

    if (!layer.colorCorrection.isDefault()) img = applyColorCorrection(layer.colorCorrection, img);
    if (layer.beautyFilter.isEnabled)
        img = BeautyFilterProcessor::shared().process(img, layer.beautyFilter, layer.id);

    const double opacity = layer.opacity * (ov ? ov->opacity : 1.0);
    if (opacity < 1) img = img.withOpacity(std::max(opacity, 0.0));

    std::optional<Image> shadowShape = mask ? mask : maskImage;
    if (layer.mirrorHorizontally) {
        const auto mirror = [](const Image& i) {
            const double cx = i.extent().midX();
            return i.transformed(AffineTransform::translation(-cx, 0)
                                     .concatenated(AffineTransform::scale(-1, 1))
                                     .concatenated(AffineTransform::translation(cx, 0)));
        };
        img = mirror(img);
        // The shadow keeps the shape the viewer sees.
        if (shadowShape) shadowShape = mirror(*shadowShape);
    }

    const Point p = ov ? ov->position : layer.position;
    const double ox = W * p.x - tw / 2, oy = H * p.y - th / 2;

    Image shadow;
    if (layer.shadow.isEnabled) {
        shadow = layer.shadow.style == ShadowSettings::ShadowStyle::gradient
                     ? renderGradientShadow(layer.shadow, shadowShape, tw, th)
                     : renderSolidShadow(layer.shadow, shadowShape, tw, th);
    }
    Image placed = shadow.isEmpty() ? img : img.composited(shadow);

    // Turned about the anchor point, then tilted in perspective, with its shadow and border, as the
    // canvas shows it.
    AffineTransform place = AffineTransform::translation(ox, oy);
    if (layer.rotation != 0 && std::isfinite(layer.rotation)) {
        const double ax = layer.anchorPoint.x * tw, ay = layer.anchorPoint.y * th;
        place = AffineTransform::translation(-ax, -ay)
                    .concatenated(AffineTransform::rotation(layer.rotation * std::numbers::pi / 180))
                    .concatenated(AffineTransform::translation(ax + ox, ay + oy));
    }
    placed = placed.transformed(place);
    if ((layer.skewX != 0 || layer.skewY != 0) && std::isfinite(layer.skewX) && std::isfinite(layer.skewY)) {
        const double ref = cornerRadiusReferenceHeight > 0 ? cornerRadiusReferenceHeight : 1080;
        placed = perspectiveWarped(placed, skewHomography(layer.skewX, layer.skewY, {ox, oy}, H / ref));
    }
    return placed;
}

}  // namespace zelvo
