#include "platform/image/Drawing.h"

#include "platform/image/ImageSurface.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

template <typename Paint>
Image drawInto(const PixelRect& area, Paint paint) {
    ImageSurface surface(area.width, area.height, Point{double(area.x), double(area.y)});
    if (surface.isNull()) return {};
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        painter.translate(-area.x, -area.y);
        paint(painter);
    }
    return surface.finish();
}

}  // namespace

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(std::clamp(color.red, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.green, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.blue, 0.0, 1.0)),
                            static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
}

Image fillPath(const QPainterPath& path, const QBrush& brush, const PixelRect& area) {
    return drawInto(area, [&](QPainter& painter) { painter.fillPath(path, brush); });
}

Image strokePath(const QPainterPath& path, const QPen& pen, const PixelRect& area) {
    return drawInto(area, [&](QPainter& painter) { painter.strokePath(path, pen); });
}

QPainterPath roundedRectPath(const Rect& rect, double radius) {
    const Rect r = rect.standardized();
    const double limited = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(QRectF(r.x(), r.y(), r.width(), r.height()), limited, limited);
    return path;
}

Image roundedRect(const Rect& rect, double radius, const Color& color) {
    const Rect r = rect.standardized();
    const PixelRect area{static_cast<int>(std::floor(r.minX())), static_cast<int>(std::floor(r.minY())),
                         static_cast<int>(std::ceil(r.maxX()) - std::floor(r.minX())),
                         static_cast<int>(std::ceil(r.maxY()) - std::floor(r.minY()))};
    return fillPath(roundedRectPath(r, radius), QBrush(toQColor(color)), area).cropped(r);
}

Image shadowOf(const Image& shape, const Shadow& shadow) {
    if (shape.isEmpty() || shadow.color.alpha <= 0) return {};
    // The shape's alpha times the shadow colour: a matrix with no colour input.
    ColorMatrix tint;
    tint.red = {0, 0, 0, 0};
    tint.green = {0, 0, 0, 0};
    tint.blue = {0, 0, 0, 0};
    tint.alpha = {0, 0, 0, std::clamp(shadow.color.alpha, 0.0, 1.0)};
    tint.bias = {shadow.color.red, shadow.color.green, shadow.color.blue, 0};
    return shape.colorMatrixApplied(tint)
        .gaussianBlurred(shadow.radius)
        .translated(shadow.offset.x, shadow.offset.y);
}

Image withShadow(const Image& image, const Shadow& shadow) {
    return image.composited(shadowOf(image, shadow));
}

}  // namespace zelvo
