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

namespace {

// Marks the whole tiles a rectangle touches; the marked tiles make a region of few rectangles
// however many strokes changed.
class TileMarks {
public:
    static constexpr int kTile = 64;

    explicit TileMarks(const QRect& panel)
        : panel_(panel), columns_((panel.width() + kTile - 1) / kTile), rows_((panel.height() + kTile - 1) / kTile),
          marks_(std::size_t(std::max(columns_, 0) * std::max(rows_, 0)), false) {}

    void mark(const QRectF& r) {
        const QRect hit = r.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(panel_);
        if (hit.isEmpty()) return;
        const int x0 = (hit.left() - panel_.left()) / kTile, x1 = (hit.right() - panel_.left()) / kTile;
        const int y0 = (hit.top() - panel_.top()) / kTile, y1 = (hit.bottom() - panel_.top()) / kTile;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) marks_[std::size_t(y * columns_ + x)] = true;
        any_ = true;
    }

    QRegion region() const {
        if (!any_) return {};
        // Runs of marked tiles, row by row: banded as QRegion keeps its rectangles.
        std::vector<QRect> runs;
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_;) {
                if (!marks_[std::size_t(y * columns_ + x)]) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < columns_ && marks_[std::size_t(y * columns_ + x)]) ++x;
                runs.push_back(QRect(panel_.left() + start * kTile, panel_.top() + y * kTile, (x - start) * kTile, kTile)
                                   .intersected(panel_));
            }
        // Painting through a clip of many rectangles costs more than the pixels it spares: most of
        // the box changed, so it is painted whole.
        QRect box;
        std::int64_t marked = 0;
        for (const QRect& r : runs) {
            box |= r;
            marked += std::int64_t(r.width()) * r.height();
        }
        if (runs.size() <= 1 || 2 * marked >= std::int64_t(box.width()) * box.height()) return QRegion(box);
        QRegion out;
        out.setRects(runs.data(), int(runs.size()));
        return out;
    }

private:
    QRect panel_;
    int columns_, rows_;
    std::vector<bool> marks_;
    bool any_ = false;
};

}  // namespace

bool LiveStrokePainter::sameLayout(const QRectF& area, const QRect& panel, qreal ratio) {
    if (area == cachedArea_ && panel == cachedPanel_ && ratio == cachedRatio_) return true;
    clear();
    cachedArea_ = area;
    cachedPanel_ = panel;
    cachedRatio_ = ratio;
    return false;
}

LiveStrokePainter::Picture& LiveStrokePainter::picture(const VisibleStroke& v, const QRectF& area, const QRect& panel,
                                                       qreal ratio) {
    auto it = cache_.find(v.index);
    if (it != cache_.end()) return it->second;
    const DrawingStroke& stroke = *v.stroke;
    Picture picture;
    // Only the part inside the panel is ever seen.
    picture.bounds = liveStrokeBounds(stroke, area).intersected(area).intersected(QRectF(panel));
    if (!picture.bounds.isEmpty()) {
        picture.image = QImage(int(std::ceil(picture.bounds.width() * ratio)), int(std::ceil(picture.bounds.height() * ratio)),
                               QImage::Format_ARGB32_Premultiplied);
        picture.image.setDevicePixelRatio(ratio);
        picture.image.fill(Qt::transparent);
        QPainter p(&picture.image);
        p.translate(-picture.bounds.topLeft());
        paintLiveStroke(p, stroke, area, 1.0);
    } else {
        picture.bounds = {};
    }
    return cache_.emplace(v.index, std::move(picture)).first->second;
}

QRegion LiveStrokePainter::changes(std::span<const VisibleStroke> visible, std::size_t finishedCount,
                                   std::uint64_t currentRevision, const QRectF& area, const QRect& panel, qreal ratio,
                                   QRegion* inProgress) {
    // On a new layout all of the panel is painted again, from pictures made anew here.
    const bool same = sameLayout(area, panel, ratio);
    TileMarks marks(panel), current(panel);
    const auto markCurrent = [&](const QRectF& r) {
        marks.mark(r);
        current.mark(r);
    };
    for (auto& [index, picture] : cache_) picture.used = false;
    bool currentVisible = false;
    for (const VisibleStroke& v : visible) {
        if (isCancelled()) break;
        if (v.index >= finishedCount) {
            currentVisible = true;
            if (!current_.shown || current_.revision != currentRevision) {
                if (current_.shown) markCurrent(current_.bounds);
                markCurrent(liveStrokeBounds(*v.stroke, area).intersected(area));
            }
            continue;
        }
        Picture& p = picture(v, area, panel, ratio);
        p.used = true;
        if (p.shownOpacity != v.opacity) marks.mark(p.bounds);
    }
    if (!currentVisible && current_.shown) markCurrent(current_.bounds);
    // Strokes no longer shown: their place is cleared, their pictures go.
    std::erase_if(cache_, [&](const auto& entry) {
        if (entry.second.used) return false;
        if (entry.second.shownOpacity >= 0) marks.mark(entry.second.bounds);
        return true;
    });
    if (inProgress) *inProgress = same ? current.region() : QRegion(panel);
    return same ? marks.region() : QRegion(panel);
}

namespace {

// Whether a stroke's drawing within `bounds` reaches into `region`.
class Reach {
public:
    explicit Reach(const QRegion& region)
        : region_(region), box_(region.boundingRect()), whole_(region.rectCount() == 1) {}
    bool operator()(const QRectF& bounds) const {
        const QRect r = bounds.toAlignedRect();
        return r.intersects(box_) && (whole_ || region_.intersects(r));
    }

private:
    const QRegion& region_;
    QRect box_;
    bool whole_;
};

}  // namespace

void LiveStrokePainter::draw(QPainter& painter, const QRegion& region, std::span<const VisibleStroke> visible,
                             std::size_t finishedCount, const QRectF& area) const {
    const Reach reaches(region);
    for (const VisibleStroke& v : visible) {
        if (isCancelled()) break;
        if (v.index >= finishedCount) {
            // Not at the fade of whichever finished stroke was laid on last.
            painter.setOpacity(1);
            if (reaches(liveStrokeBounds(*v.stroke, area).intersected(area)))
                paintLiveStroke(painter, *v.stroke, area, v.opacity);
            continue;
        }
        const auto it = cache_.find(v.index);
        if (it == cache_.end()) continue;
        const Picture& p = it->second;
        if (p.image.isNull() || !reaches(p.bounds)) continue;
        painter.setOpacity(v.opacity);
        painter.drawImage(p.bounds.topLeft(), p.image);
    }
    painter.setOpacity(1);
}

void LiveStrokePainter::noteShown(const QRegion& region, std::span<const VisibleStroke> visible,
                                  std::size_t finishedCount, std::uint64_t currentRevision, const QRectF& area) {
    const Reach reaches(region);
    bool currentShown = false;
    for (const VisibleStroke& v : visible) {
        if (v.index >= finishedCount) {
            current_ = {true, currentRevision, liveStrokeBounds(*v.stroke, area).intersected(area)};
            currentShown = true;
            continue;
        }
        const auto it = cache_.find(v.index);
        if (it != cache_.end() && !it->second.image.isNull() && reaches(it->second.bounds))
            it->second.shownOpacity = v.opacity;
    }
    if (!currentShown) current_ = {};
}

}  // namespace zelvo::overlays
