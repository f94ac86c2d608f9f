#pragma once
// Drawing helpers on QPainter for the compositor and the editor canvas: filled and stroked paths into
// new images, rounded rectangles, and drop shadows. Coordinates are the plane's (top-left origin, y
// down); a path drawn into `area` keeps its plane coordinates. Any thread.

#include "platform/core/Geometry.h"
#include "platform/image/Color.h"
#include "platform/image/Image.h"

#include <QColor>

class QBrush;
class QPainterPath;
class QPen;

namespace zelvo {

QColor toQColor(const Color& color);

// A drop shadow: the shape's alpha in `color` (its alpha multiplies), blurred with `radius` (sigma,
// see Image.h) and moved by `offset`.
struct Shadow {
    Color color = Color::black().withAlpha(0.5);
    double radius = 0;
    Point offset;
};

// Non-zero or odd-even as the path says; anti-aliased. Empty when `area` has no whole pixel.
Image fillPath(const QPainterPath& path, const QBrush& brush, const PixelRect& area);
Image strokePath(const QPainterPath& path, const QPen& pen, const PixelRect& area);

// Circular corners of `radius`, limited to half the shorter side.
QPainterPath roundedRectPath(const Rect& rect, double radius);
Image roundedRect(const Rect& rect, double radius, const Color& color);

Image shadowOf(const Image& shape, const Shadow& shadow);
// The image over its own shadow.
Image withShadow(const Image& image, const Shadow& shadow);

}  // namespace zelvo
