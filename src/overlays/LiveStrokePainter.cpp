#include "overlays/LiveStrokePainter.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo::overlays {
namespace {

QColor rgb(const DrawingStroke::Rgb& c, double alpha) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(std::clamp(alpha, 0.0, 1.0)));
}

QPointF mapped(const DrawingEvent& e, const QRectF& area) {
    return {area.x() + e.position.x * area.width(), area.y() + e.position.y * area.height()};
}

// How far the drawing of a stroke reaches beyond its points.
double reach(const DrawingStroke& stroke) {
    const double w = std::max(stroke.strokeWidth, 0.0);
    return stroke.palette == DrawingPalette::fun ? 3 * w * 1.4 * 1.5 + 2 : 5 * w + 2;
}

}  // namespace

void paintLiveStroke(QPainter& p, const DrawingStroke& stroke, const QRectF& area, double opacity) {
    const std::size_t n = stroke.points.size();
    if (n < 2) return;
    const double w = std::max(stroke.strokeWidth, 0.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (stroke.palette == DrawingPalette::fun) {
        const auto colors = paletteColors(DrawingPalette::fun);
        const double base = w * 3, spacing = base * 1.2;
        int k = 0;
        double run = 0;
        const auto dot = [&](QPointF at) {
            const CodableColor& c = colors[std::size_t(k) % colors.size()];
            const double radius = base * (0.6 + 0.8 * double((217 * k + 403) % 100) / 100);
            const DrawingStroke::Rgb tone{c.red, c.green, c.blue};
            p.setPen(Qt::NoPen);
            // The soft shadow of the dot (blur radius / 2): a wider disc at the shadow's alpha.
            p.setBrush(rgb(tone, opacity * 0.4 * 0.5));
            p.drawEllipse(at, radius * 1.5, radius * 1.5);
            p.setBrush(rgb(tone, opacity * 0.85));
            p.drawEllipse(at, radius, radius);
            ++k;
        };
        dot(mapped(stroke.points[0], area));
        for (std::size_t i = 1; i < n; ++i) {
            const QPointF a = mapped(stroke.points[i - 1], area), b = mapped(stroke.points[i], area);
            run += std::hypot(b.x() - a.x(), b.y() - a.y());
            if (run >= spacing) {
                dot(b);
                run = 0;
            }
        }
        p.restore();
        return;
    }
    const double d = std::max<double>(1, double(n) - 1);
    std::vector<QPointF> pts(n);
    for (std::size_t i = 0; i < n; ++i) pts[i] = mapped(stroke.points[i], area);
    // Three passes, each segment in its colour along the stroke: the glow's shadow (QPainter has no
    // shadow, so a wide faint line stands for its blur), the glow, then the core.
    struct Pass {
        double width, alpha;
    };
    const Pass passes[] = {{w * 10, 0.32 * 0.35}, {w * 4, 0.4}, {w, 0.9}};
    for (const Pass& pass : passes) {
        QPen pen(Qt::black, pass.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (std::size_t i = 1; i < n; ++i) {
            pen.setColor(rgb(stroke.gradientColor(double(i - 1) / d), opacity * pass.alpha));
            p.setPen(pen);
            p.drawLine(pts[i - 1], pts[i]);
        }
    }
    p.restore();
}

QRectF liveStrokeBounds(const DrawingStroke& stroke, const QRectF& area) {
    if (stroke.points.size() < 2) return {};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const DrawingEvent& e : stroke.points) {
        const QPointF q = mapped(e, area);
        minX = std::min(minX, q.x());
        minY = std::min(minY, q.y());
        maxX = std::max(maxX, q.x());
        maxY = std::max(maxY, q.y());
    }
    const double r = reach(stroke);
    return QRectF(QPointF(minX - r, minY - r), QPointF(maxX + r, maxY + r));
}

void LiveStrokePainter::paint(QPainter& painter, std::span<const VisibleStroke> visible, std::size_t finishedCount,
                              const QRectF& area, qreal ratio) {
    if (area != cachedArea_ || ratio != cachedRatio_) {
        cache_.clear();
        cachedArea_ = area;
        cachedRatio_ = ratio;
    }
    for (auto& [index, picture] : cache_) picture.used = false;
    painted_ = {};
    for (const VisibleStroke& v : visible) {
        const DrawingStroke& stroke = *v.stroke;
        if (v.index >= finishedCount) {
            paintLiveStroke(painter, stroke, area, v.opacity);
            painted_ |= liveStrokeBounds(stroke, area).intersected(area);
            continue;
        }
        auto it = cache_.find(v.index);
        if (it == cache_.end()) {
            if (stroke.points.size() < 2) continue;
            // Only the part inside the panel is ever seen.
            const QRectF bounds = liveStrokeBounds(stroke, area).intersected(area);
            Picture picture;
            picture.origin = bounds.topLeft();
            if (!bounds.isEmpty()) {
                picture.image = QImage(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio)),
                                       QImage::Format_ARGB32_Premultiplied);
                picture.image.setDevicePixelRatio(ratio);
                picture.image.fill(Qt::transparent);
                QPainter p(&picture.image);
                p.translate(-bounds.topLeft());
                paintLiveStroke(p, stroke, area, 1.0);
            }
            it = cache_.emplace(v.index, std::move(picture)).first;
        }
        it->second.used = true;
        if (it->second.image.isNull()) continue;
        painter.setOpacity(v.opacity);
        painter.drawImage(it->second.origin, it->second.image);
        painter.setOpacity(1);
        painted_ |= QRectF(it->second.origin, it->second.image.deviceIndependentSize());
    }
    std::erase_if(cache_, [](const auto& entry) { return !entry.second.used; });
}

}  // namespace zelvo::overlays
