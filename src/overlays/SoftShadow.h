#pragma once
// Blurred shadows of text and shapes for the overlays' panels, which QPainter cannot cast: the
// shape is drawn small, blurred there and laid on enlarged, since a wide blur keeps no fine detail.
// Thread: any (pure pictures).

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

namespace zelvo::overlays {

struct SoftShadow {
    QImage image;     // premultiplied, drawn scaled to `target`
    QRectF target;    // in the shape's coordinates
};

// The shadow of `shape` in `color`, blurred by `radius` points and moved by `offset`.
SoftShadow softShadow(const QPainterPath& shape, const QColor& color, double radius, QPointF offset);

}  // namespace zelvo::overlays
