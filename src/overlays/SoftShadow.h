#pragma once
// Blurred shadows of text and shapes for the overlays' panels, which QPainter cannot cast: the
// shape is drawn small, blurred there and laid on enlarged, since a wide blur keeps no fine detail.
// Thread: any (pure pictures).

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

class QPainter;

namespace zelvo::overlays {

struct SoftShadow {
    QImage image;     // premultiplied, drawn scaled to `target`
    QRectF target;    // in the shape's coordinates
};

// The shadow of `shape` in `color`, blurred by `radius` points and moved by `offset`.
SoftShadow softShadow(const QPainterPath& shape, const QColor& color, double radius, QPointF offset);
// Lays the shadow on, smoothly enlarged (a plain enlargement shows the small picture's pixels).
void paintShadow(QPainter& painter, const SoftShadow& shadow);
// The same shadow as a picture of its full size at `devicePixelRatio`, laid on without scaling, for
// one drawn again and again.
SoftShadow enlargedShadow(const SoftShadow& shadow, qreal devicePixelRatio);

}  // namespace zelvo::overlays
