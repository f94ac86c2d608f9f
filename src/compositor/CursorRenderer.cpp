#include "compositor/CursorRenderer.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zelvo {

namespace {

QColor qcolor(const CodableColor& c) { return toQColor({c.red, c.green, c.blue, c.alpha}); }

struct Picture {
    Image image;
    Point hotspot;
};

Picture drawVector(const CursorVariant& v, double f) {
    const double g = std::max(0.3 * f, 6.0);
    const bool beam = v.kind == CursorVariantKind::vectorIBeam;
    // Symbols have no glyphs here; their sets fall back to the arrow in the variant's colours.
    const double w = beam ? 0.6 * f : f, h = beam ? 1.2 * f : 1.45 * f;
    const int bw = int(std::ceil(2 * g + w)), bh = int(std::ceil(2 * g + h));
    ImageSurface surface(bw, bh);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        if (beam) {
            const double lw = std::max(0.08 * f, 1.5), k = g + w / 2, top = g, bottom = g + h, s = 0.175 * f;
            const auto segments = [&](const QColor& colour, double width) {
                p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(k - s, top), QPointF(k + s, top));
                p.drawLine(QPointF(k, top), QPointF(k, bottom));
                p.drawLine(QPointF(k - s, bottom), QPointF(k + s, bottom));
            };
            segments(qcolor(v.strokeColor), lw + 2);
            segments(qcolor(v.fillColor), lw);
        } else {
            const double u = f, vv = 1.45 * f;
            // Upward polygon of the arrow, tip at the top left, turned to screen rows.
            const std::pair<double, double> points[] = {{0.12, 1},   {0, 0.2},     {0.28, 0.38}, {0.47, 0},
                                                        {0.67, 0.1}, {0.48, 0.45}, {0.8, 0.45}};
            QPainterPath path;
            for (std::size_t i = 0; i < std::size(points); ++i) {
                const QPointF q(g + points[i].first * u, g + vv - points[i].second * vv);
                i == 0 ? path.moveTo(q) : path.lineTo(q);
            }
            path.closeSubpath();
            p.setPen(
                QPen(qcolor(v.strokeColor), f * v.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(qcolor(v.fillColor));
            p.drawPath(path);
        }
    }
    const Image drawing = surface.finish();
    const Image shadowed = withShadow(drawing, {Color::black().withAlpha(0.6), 2, {1, 1}});
    const Point hotspot = beam ? Point{g + w / 2, g + h / 2} : Point{g + 0.12 * f, g};
    return {shadowed, hotspot};
}

}  // namespace

Image renderCursorPicture(const CursorVariant& variant, double frameHeight, double scale) {
    const double f = scale * 20 * std::min(frameHeight / 1080, 2.0);
    if (!(f > 0)) return {};
    if (variant.kind == CursorVariantKind::custom) {
        if (!variant.customImageData) return {};
        Image decoded;
        try {
            decoded = decodeImage(*variant.customImageData);
        } catch (const std::exception&) {
            return {};
        }
        const Rect e = decoded.extent();
        if (e.isEmpty()) return {};
        const double s = std::ceil(1.5 * f);
        return decoded.transformed(AffineTransform::scale(s / e.width(), s / e.height()))
            .translated(-s / 2, -s / 2);
    }
    const Picture p = drawVector(variant, f);
    return p.image.translated(-p.hotspot.x, -p.hotspot.y);
}

bool cursorShownWhileResting(std::span<const CursorEvent> events, std::size_t i, double t, double timeout) {
    const CursorEvent& e = events[i];
    double rest = e.timestamp;
    const double bound = t - timeout - 0.5;
    for (std::size_t j = i + 1; j-- > 0;) {
        if (events[j].timestamp < bound) break;
        if (std::abs(events[j].position.x - e.position.x) > 0.002 ||
            std::abs(events[j].position.y - e.position.y) > 0.002) {
            rest = events[std::min(i, j + 1)].timestamp;
            break;
        }
        if (j == 0) {
            rest = events[0].timestamp;
            break;
        }
    }
    return !(t - rest > timeout);
}

Image renderCursor(std::span<const CursorEvent> events, const CursorSettings& settings, double t,
                   const Rect& area, Size renderSize) {
    if (events.empty()) return {};
    const auto index = lastIndexAtOrBefore(events, t);
    if (!index) return {};
    const CursorEvent& e = events[*index];
    if (e.position.x == -1 && e.position.y == -1) return {};  // no position was recorded
    if (settings.hideIfNotMoving &&
        !cursorShownWhileResting(events, *index, t, settings.hideIfNotMovingTimeout))
        return {};
    const Point p{area.minX() + e.position.x * area.width(), area.minY() + e.position.y * area.height()};
    const CursorShape shape = settings.alwaysUsePointerCursor ? CursorShape::arrow : e.cursorShape;
    const Image picture =
        renderCursorPicture(settings.activeSet().variant(shape), renderSize.height, settings.scale);
    return picture.translated(p.x, p.y);
}

}  // namespace zelvo
