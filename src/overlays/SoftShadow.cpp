#include "overlays/SoftShadow.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo::overlays {
namespace {

// One pass of a running-sum box blur over every channel, horizontally then vertically.
void boxBlur(QImage& image, int radius) {
    if (radius < 1) return;
    const int w = image.width(), h = image.height();
    std::vector<std::uint32_t> line(std::size_t(std::max(w, h)));
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) line[std::size_t(j)] = *at(i, j);
            int sum[4] = {0, 0, 0, 0};
            const auto add = [&](int j, int sign) {
                if (j < 0 || j >= length) return;
                const std::uint32_t px = line[std::size_t(j)];
                for (int c = 0; c < 4; ++c) sum[c] += sign * int((px >> (8 * c)) & 0xff);
            };
            for (int j = -radius; j < radius; ++j) add(j, 1);
            const int span = 2 * radius + 1;
            for (int j = 0; j < length; ++j) {
                add(j + radius, 1);
                std::uint32_t out = 0;
                for (int c = 0; c < 4; ++c) out |= std::uint32_t(std::clamp(sum[c] / span, 0, 255)) << (8 * c);
                *at(i, j) = out;
                add(j - radius, -1);
            }
        }
    };
    pass(h, w, [&](int y, int x) { return reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + x; });
}

}  // namespace

SoftShadow softShadow(const QPainterPath& shape, const QColor& color, double radius, QPointF offset) {
    // A Gaussian of sigma radius / 2, as three box passes, drawn at a scale where the boxes are small.
    const double sigma = std::max(radius / 2, 0.5);
    const double scale = std::clamp(3.0 / sigma, 0.1, 1.0);
    const QRectF bounds = shape.boundingRect().adjusted(-3 * sigma, -3 * sigma, 3 * sigma, 3 * sigma);
    const int w = std::max(1, int(std::ceil(bounds.width() * scale))), h = std::max(1, int(std::ceil(bounds.height() * scale)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, color);
    }
    const int box = std::max(1, int(std::lround(sigma * scale * 0.9)));
    for (int i = 0; i < 3; ++i) boxBlur(image, box);
    // The picture is whole pixels: its extent back in shape coordinates, so that nothing is
    // squeezed towards the top-left when it is enlarged.
    const QRectF target(bounds.topLeft() + offset, QSizeF(w / scale, h / scale));
    return {image, target};
}

void paintShadow(QPainter& painter, const SoftShadow& shadow) {
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shadow.target, shadow.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace zelvo::overlays

namespace zelvo::overlays {

SoftShadow enlargedShadow(const SoftShadow& shadow, qreal ratio) {
    const QRectF target(QPointF(std::floor(shadow.target.x()), std::floor(shadow.target.y())),
                        QSizeF(std::ceil(shadow.target.width()) + 1, std::ceil(shadow.target.height()) + 1));
    QImage image(int(std::ceil(target.width() * ratio)), int(std::ceil(target.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(-target.topLeft());
        paintShadow(p, shadow);
    }
    return {image, QRectF(target.topLeft(), image.deviceIndependentSize())};
}

}  // namespace zelvo::overlays
