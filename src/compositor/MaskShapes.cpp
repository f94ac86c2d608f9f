#include "compositor/MaskShapes.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace zelvo {

namespace {

using Kind = MaskShape::Kind;
constexpr double kPi = std::numbers::pi;

// The figures are given with y growing upwards inside their box; `Flip` turns them to screen rows.
struct Flip {
    double top;  // y of the box's bottom edge in the upward space mapped to the screen's bottom
    QPointF operator()(double x, double y) const { return {x, top - y}; }
};

void polygon(QPainterPath& path, std::initializer_list<QPointF> points) {
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it) path.lineTo(*it);
    path.closeSubpath();
}

struct BlobCurve {
    double c1x, c1y, c2x, c2y, x, y;
    bool line = false;
};
struct Blob {
    double startX, startY;
    std::vector<BlobCurve> curves;
};

const Blob& maskBlob(Kind k) {
    static const Blob blobs[] = {
        {0.5,
         1,
         {{0.22, 1, 0, 0.88, 0, 0.65},
          {0, 0.35, 0.2, 0, 0.5, 0},
          {0.78, 0, 1, 0.12, 1, 0.35},
          {1, 0.65, 0.8, 1, 0.5, 1}}},
        {1, 0, {{0, 0, 0, 0, 1, 0.5, true}, {1, 0.95, 0, 0.95, 0, 0.5}, {0, 0, 0, 0, 0, 0, true}}},
        {0.5,
         1,
         {{0.2, 1, 0.05, 0.78, 0.05, 0.55},
          {0.05, 0.22, 0.22, 0, 0.5, 0},
          {0.82, 0, 0.95, 0.15, 0.95, 0.4},
          {0.95, 0.72, 0.8, 1, 0.5, 1}}},
    };
    return blobs[static_cast<int>(k) - static_cast<int>(Kind::tarnBlob1)];
}

const Blob& borderBlob(Kind k) {
    static const Blob blobs[] = {
        {0.5,
         0,
         {{0.78, 0, 1, 0.12, 1, 0.35},
          {1, 0.65, 0.88, 1, 0.65, 1},
          {0.35, 1, 0, 0.88, 0, 0.6},
          {0, 0.25, 0.2, 0, 0.5, 0}}},
        {0, 0, {{0, 0, 0, 0, 0, 0.5, true}, {0, 0.95, 1, 0.95, 1, 0.5}, {0, 0, 0, 0, 1, 0, true}}},
        {0.5,
         0,
         {{0.82, 0, 0.95, 0.15, 0.95, 0.4},
          {0.95, 0.72, 0.8, 1, 0.5, 1},
          {0.2, 1, 0.05, 0.78, 0.05, 0.45},
          {0.05, 0.12, 0.22, 0, 0.5, 0}}},
    };
    return blobs[static_cast<int>(k) - static_cast<int>(Kind::tarnBlob1)];
}

// Blob points (u, v) with v upwards in the centred square of `rect`.
void addBlob(QPainterPath& path, const Blob& blob, const Rect& rect, double upwardBottom) {
    const double m = std::min(rect.width(), rect.height());
    const double ox = rect.x() + (rect.width() - m) / 2;
    const double oy = rect.y() + (rect.height() - m) / 2;
    const Flip flip{upwardBottom};
    const auto at = [&](double u, double v) { return flip(ox + u * m, oy + v * m); };
    path.moveTo(at(blob.startX, blob.startY));
    for (const auto& c : blob.curves) {
        if (c.line)
            path.lineTo(at(c.x, c.y));
        else
            path.cubicTo(at(c.c1x, c.c1y), at(c.c2x, c.c2y), at(c.x, c.y));
    }
    path.closeSubpath();
}

int polygonSides(Kind k) {
    switch (k) {
        case Kind::octagon:
            return 8;
        case Kind::heptagon:
            return 7;
        case Kind::nonagon:
            return 9;
        case Kind::decagon:
            return 10;
        default:
            return 0;
    }
}

QColor qcolor(const CodableColor& c, double alphaFactor = 1) {
    return toQColor(Color{c.red, c.green, c.blue, c.alpha * alphaFactor});
}

}  // namespace

QPainterPath continuousRoundedRectPath(const Rect& rect, double r) {
    QPainterPath path;
    if (!(r > 0)) {
        path.addRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
        return path;
    }
    r = std::min(r, std::min(rect.width(), rect.height()) / 2);
    const double t = 0.45 * r;
    const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    path.moveTo(x0 + r, y0);
    path.lineTo(x1 - r, y0);
    path.cubicTo(x1 - t, y0, x1, y0 + t, x1, y0 + r);
    path.lineTo(x1, y1 - r);
    path.cubicTo(x1, y1 - t, x1 - t, y1, x1 - r, y1);
    path.lineTo(x0 + r, y1);
    path.cubicTo(x0 + t, y1, x0, y1 - t, x0, y1 - r);
    path.lineTo(x0, y0 + r);
    path.cubicTo(x0, y0 + t, x0 + t, y0, x0 + r, y0);
    path.closeSubpath();
    return path;
}

// Vertex 0 straight below the centre, the rest following counter-clockwise as seen.
void addStar(QPainterPath& path, const Rect& rect, int points, double innerRatio) {
    if (points < 1) return;
    const double ro = std::min(rect.width(), rect.height()) / 2, ri = innerRatio * ro;
    const Point c = rect.center();
    for (int i = 0; i < 2 * points; ++i) {
        const double a = i * kPi / points - kPi / 2;
        const double r = i % 2 == 0 ? ro : ri;
        const QPointF p(c.x + r * std::cos(a), c.y - r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
}

void addRegularPolygon(QPainterPath& path, const Rect& rect, int sides) {
    if (sides < 1) return;
    const double r = std::min(rect.width(), rect.height()) / 2;
    const Point c = rect.center();
    for (int i = 0; i < sides; ++i) {
        const double a = i * 2 * kPi / sides - kPi / 2;
        const QPointF p(c.x + r * std::cos(a), c.y - r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
}

QPainterPath maskShapePath(const MaskShape& shape, double w, double h, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const Flip f{h};
    const Rect box{0, 0, w, h};
    switch (shape.kind) {
        case Kind::none:
        case Kind::rectangle:
            return continuousRoundedRectPath(box, radius);
        case Kind::roundedRectangle:
            return roundedRectPath(box, shape.radius);
        case Kind::circle: {
            const double d = std::min(w, h);
            path.addEllipse(QRectF((w - d) / 2, (h - d) / 2, d, d));
            break;
        }
        case Kind::triangle:
            polygon(path, {f(std::floor(w / 2), h), f(0, 0), f(w, 0)});
            break;
        case Kind::star:
            addStar(path, box, shape.points, 0.4);
            break;
        case Kind::octagon:
        case Kind::heptagon:
        case Kind::nonagon:
        case Kind::decagon:
            addRegularPolygon(path, box, polygonSides(shape.kind));
            break;
        case Kind::parallelogram:
            polygon(path, {f(0.2 * w, h), f(0, 0), f(0.8 * w, 0), f(w, h)});
            break;
        case Kind::kite:
            polygon(path, {f(0.5 * w, h), f(0, 0.6 * h), f(0.5 * w, 0), f(w, 0.6 * h)});
            break;
        case Kind::rhombus:
            polygon(path, {f(0.5 * w, h), f(0, 0.5 * h), f(0.5 * w, 0), f(w, 0.5 * h)});
            break;
        case Kind::tarnBlob1:
        case Kind::tarnBlob2:
        case Kind::tarnBlob3:
            addBlob(path, maskBlob(shape.kind), box, h);
            break;
        case Kind::squiggle:
        case Kind::image:
            break;
    }
    return path;
}

std::optional<Image> createMask(const MaskShape& shape, Size size, const MaskInputs& in) {
    if (shape.kind == Kind::squiggle || shape.kind == Kind::image) return std::nullopt;
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return std::nullopt;
    double radius = 0;
    if (shape.kind == Kind::none || shape.kind == Kind::rectangle) {
        if (shape.kind == Kind::none && in.isScreen && in.contentCornerRadius > 0) {
            const double ref = in.cornerRadiusReferenceHeight > 0 ? in.cornerRadiusReferenceHeight : 1080;
            radius = in.contentCornerRadius * in.canvasRenderHeight / ref;
        } else if (in.cornerRadius > 0) {
            radius = in.cornerRadius * std::min(size.width, size.height) * 0.5;
        } else {
            return std::nullopt;
        }
    }
    const int w = static_cast<int>(std::ceil(size.width));
    const int h = static_cast<int>(std::ceil(size.height));
    if (w < 1 || h < 1) return std::nullopt;
    return fillPath(maskShapePath(shape, w, h, radius), QBrush(Qt::white), PixelRect{0, 0, w, h});
}

QPainterPath borderShapePath(const MaskShape& shape, const Rect& rect, Size size, double cornerRadius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double x = rect.x(), rw = rect.width(), rh = rect.height();
    const double top = rect.minY() + rect.maxY();  // maps the upward y of the rect onto itself
    const Flip f{top};
    const double y = rect.y(), maxX = rect.maxX(), maxY = rect.maxY(), midX = rect.midX(), midY = rect.midY();
    switch (shape.kind) {
        case Kind::roundedRectangle:
            return roundedRectPath(rect, shape.radius);
        case Kind::star:
            addStar(path, rect, shape.points, 0.38);
            break;
        case Kind::circle:
            path.addEllipse(QRectF(x, y, rw, rh));
            break;
        case Kind::triangle:
            polygon(path, {f(midX, maxY), f(maxX, y), f(x, y)});
            break;
        case Kind::octagon:
        case Kind::heptagon:
        case Kind::nonagon:
        case Kind::decagon:
            addRegularPolygon(path, rect, polygonSides(shape.kind));
            break;
        case Kind::parallelogram:
            polygon(path, {f(x + 0.2 * rw, maxY), f(maxX, maxY), f(maxX - 0.2 * rw, y), f(x, y)});
            break;
        case Kind::kite:
            polygon(path, {f(midX, maxY), f(maxX, maxY - 0.4 * rh), f(midX, y), f(x, maxY - 0.4 * rh)});
            break;
        case Kind::rhombus:
            polygon(path, {f(midX, y), f(maxX, midY), f(midX, maxY), f(x, midY)});
            break;
        case Kind::tarnBlob1:
        case Kind::tarnBlob2:
        case Kind::tarnBlob3:
            addBlob(path, borderBlob(shape.kind), rect, top);
            break;
        case Kind::none:
        case Kind::rectangle:
        case Kind::squiggle:
        case Kind::image:
            return roundedRectPath(rect, cornerRadius * std::min(size.width, size.height) / 2);
    }
    return path;
}

std::optional<Image> renderBorder(const MaskShape& shape, Size size, double borderWidth,
                                  const BorderSettings& border, double cornerRadius, double time) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return std::nullopt;
    const int wb = static_cast<int>(size.width), hb = static_cast<int>(size.height);
    if (wb < 1 || hb < 1) return std::nullopt;
    ImageSurface surface(wb, hb);
    if (surface.isNull()) return std::nullopt;
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        const Rect rect = Rect{0, 0, double(wb), double(hb)}.insetBy(borderWidth / 2, borderWidth / 2);
        const QRectF qrect(rect.x(), rect.y(), rect.width(), rect.height());
        const auto& colors = border.gradientColors;
        const std::size_t n = colors.size();
        if (border.style == BorderSettings::BorderStyle::solid) {
            p.setPen(QPen(qcolor(border.color), borderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawPath(borderShapePath(shape, rect, size, cornerRadius));
        } else if (n < 2) {
            p.setPen(QPen(n == 1 ? qcolor(colors[0]) : QColor(Qt::white), borderWidth));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(qrect);
        } else {
            const double a = border.style == BorderSettings::BorderStyle::animatedGradient
                                 ? std::fmod(time * border.animationSpeed * 360, 360) * kPi / 180
                                 : 0;
            if (shape.kind == Kind::circle) {
                // A ring of overlapping arcs drawn at full strength; the border's opacity is applied
                // once, to the whole ring, so overlaps do not show.
                const double r = (std::min(size.width, size.height) - borderWidth) / 2;
                const QRectF ring(wb / 2.0 - r, hb / 2.0 - r, 2 * r, 2 * r);
                for (int i = 0; i < 360; ++i) {
                    const double t = i / 360.0 * double(n - 1);
                    const std::size_t k = std::min(n - 2, static_cast<std::size_t>(t));
                    const double fr = t - double(k);
                    const auto& c0 = colors[k];
                    const auto& c1 = colors[k + 1];
                    const Color c{c0.red + (c1.red - c0.red) * fr, c0.green + (c1.green - c0.green) * fr,
                                  c0.blue + (c1.blue - c0.blue) * fr, c0.alpha + (c1.alpha - c0.alpha) * fr};
                    p.setPen(QPen(toQColor(c), borderWidth, Qt::SolidLine, Qt::FlatCap));
                    // Counter-clockwise upwards is counter-clockwise on screen for Qt's arcs too.
                    const double start = (a + 2 * kPi * i / 360) * 180 / kPi;
                    const double span = (2 * kPi / 360 + 0.01) * 180 / kPi;
                    p.drawArc(ring, int(std::lround(start * 16)), int(std::lround(span * 16)));
                }
            } else {
                const double g = a - kPi / 4, m = std::max(wb, hb);
                // Upward direction (cos g, sin g) on screen is (cos g, -sin g).
                QLinearGradient gradient(wb / 2.0 - m * std::cos(g), hb / 2.0 + m * std::sin(g),
                                         wb / 2.0 + m * std::cos(g), hb / 2.0 - m * std::sin(g));
                for (std::size_t i = 0; i < n; ++i)
                    gradient.setColorAt(double(i) / double(n - 1), qcolor(colors[i]));
                p.setPen(QPen(QBrush(gradient), borderWidth));
                p.setBrush(Qt::NoBrush);
                p.drawPath(borderShapePath(shape, rect, size, cornerRadius));
            }
        }
    }
    const double opacity = std::clamp(border.opacity, 0.0, 1.0);
    Image out = surface.finish();
    return opacity < 1 ? out.withOpacity(opacity) : out;
}

}  // namespace zelvo
