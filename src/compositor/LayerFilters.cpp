#include "compositor/ExportLayerInfo.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace zelvo {

namespace {

// Red, green and blue gains of the temperature and tint, as the canvas previews them.
ColorMatrix temperatureTint(double temperature, double tint) {
    const double t = (temperature - 6500) / 3500, k = tint / 100;
    ColorMatrix m;
    if (std::abs(t) < 0.01 && std::abs(k) < 0.01) return m;
    m.red = {std::clamp(1 + 0.15 * t - 0.05 * k, 0.5, 1.5), 0, 0, 0};
    m.green = {0, std::clamp(1 - 0.03 * std::abs(t) + 0.08 * k, 0.5, 1.5), 0, 0};
    m.blue = {0, 0, std::clamp(1 - 0.18 * t + 0.05 * k, 0.5, 1.5), 0};
    return m;
}

// A wide blur of a smooth shape looks the same when done on a smaller copy and scaled back up, at a
// fraction of the cost.
Image blurredCheaply(const Image& image, double radius) {
    const double k = std::clamp(std::floor(radius / 4), 1.0, 8.0);
    if (k <= 1) return image.gaussianBlurred(radius);
    const Image small = image.transformed(AffineTransform::scale(1 / k, 1 / k)).rendered();
    return small.gaussianBlurred(radius / k).rendered().transformed(AffineTransform::scale(k, k));
}

Image shapedAndBlurred(const ShadowSettings& shadow, Image base, const std::optional<Image>& mask, double w,
                       double h) {
    const Rect box{0, 0, w, h};
    if (mask) base = base.cropped(box).blendedWithMask(Image(), mask->cropped(box), MaskChannel::Alpha);
    const double r = std::max(shadow.radius, 0.0);
    if (r > 0) base = blurredCheaply(base, r);
    // The crop moves with the offset, so a small blur keeps the whole offset.
    base = base.translated(shadow.offsetX, shadow.offsetY);
    return base.cropped(box.insetBy(-4 * r, -4 * r).offsetBy(shadow.offsetX, shadow.offsetY));
}

}  // namespace

Image applyColorCorrection(const ColorCorrection& c, const Image& image) {
    ColorMatrix m;
    if (c.brightness == 0 && c.contrast == 1) {
        if (c.saturation != 1) m = ColorMatrix::colorControls(0, 1, c.saturation);
    } else {
        m = ColorMatrix::colorControls(c.brightness * 0.5, c.contrast, c.saturation);
    }
    if (c.hue != 0) m = m.then(ColorMatrix::hueRotation(c.hue * std::numbers::pi / 180));
    m = m.then(temperatureTint(c.temperature, c.tint));
    const double lift = 0.15 * (c.highlights - 1) + 0.15 * c.shadows;
    if (lift != 0) m = m.then(ColorMatrix::colorControls(lift, 1, 1));
    Image out = m.isIdentity() ? image : image.colorMatrixApplied(m);
    if (c.sharpness > 0) out = out.luminanceSharpened(c.sharpness * 2);
    if (c.vignetteIntensity > 0) out = out.vignetted(c.vignetteIntensity * 2, 1);
    return out;
}

Image renderSolidShadow(const ShadowSettings& shadow, const std::optional<Image>& mask, double w, double h) {
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return {};
    const Color color{shadow.color.red, shadow.color.green, shadow.color.blue,
                      std::clamp(shadow.opacity, 0.0, 1.0)};
    return shapedAndBlurred(shadow, Image::solid(color, {0, 0, w, h}), mask, w, h);
}

Image renderGradientShadow(const ShadowSettings& shadow, const std::optional<Image>& mask, double w,
                           double h) {
    const auto& colors = shadow.gradientColors;
    if (colors.size() < 2 || !std::isfinite(w) || !std::isfinite(h)) return {};
    const int wi = static_cast<int>(w), hi = static_cast<int>(h);
    if (wi < 1 || hi < 1) return {};
    ImageSurface surface(wi, hi);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.setPen(Qt::NoPen);
        const std::size_t n = colors.size();
        const double alpha = std::clamp(shadow.opacity, 0.0, 1.0);
        const QPointF centre(wi / 2.0, hi / 2.0);
        const double radius = std::max(wi, hi);
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        for (std::size_t k = 0; k < n; ++k) {
            const auto& c0 = colors[k];
            const auto& c1 = colors[(k + 1) % n];
            for (int i = 0; i < 60; ++i) {
                const double f = i / 60.0;
                p.setBrush(toQColor({c0.red + (c1.red - c0.red) * f, c0.green + (c1.green - c0.green) * f,
                                     c0.blue + (c1.blue - c0.blue) * f, alpha}));
                const double a0 = (f + double(k)) / double(n) * 360;
                const double span =
                    (2 * std::numbers::pi / (60.0 * double(n)) + 0.02) * 180 / std::numbers::pi;
                p.drawPie(circle, int(std::lround(a0 * 16)), int(std::lround(span * 16)));
            }
        }
    }
    return shapedAndBlurred(shadow, surface.finish(), mask, w, h);
}

}  // namespace zelvo
