#pragma once
// Draws the live drawing panel's strokes: a glowing line coloured along its length, or for the fun
// palette a trail of coloured dots. Thread: any one at a time (the drawing panel's worker), but for
// `draw`, which parts of one layer call on several threads at once.

#include "overlays/DrawingStore.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

class QPainter;

namespace zelvo::overlays {

// Draws `stroke` (points normalised to `area`) with `opacity`; one with fewer than two points draws
// nothing.
void paintLiveStroke(QPainter& painter, const DrawingStroke& stroke, const QRectF& area, double opacity);
// Where that drawing reaches, in the painter's coordinates (empty for fewer than two points).
QRectF liveStrokeBounds(const DrawingStroke& stroke, const QRectF& area);

// One panel's strokes. A finished stroke no longer changes but for its opacity, so it is drawn once
// into a picture of its own and laid on at its opacity afterwards; pictures of strokes no longer shown
// are let go. What was last laid on is remembered, so that only the strokes that appeared, went or
// changed since are painted again: strokes at rest (a paused take) cost nothing.
class LiveStrokePainter {
public:
    // The part of the panel to paint again for `visible` (entries with an index of `finishedCount` or
    // more are the stroke in progress, in its state `currentRevision`). `area` is the drawn-on area
    // and `panel` the panel's rectangle, both in the panel's coordinates. `inProgress`, when given,
    // gets the part of it the stroke in progress changed.
    QRegion changes(std::span<const VisibleStroke> visible, std::size_t finishedCount, std::uint64_t currentRevision,
                    const QRectF& area, const QRect& panel, qreal devicePixelRatio, QRegion* inProgress = nullptr);
    // Paints the strokes of `visible` that reach into `region`, the part being painted, from the
    // pictures the last `changes` made. It only reads, so parts of one layer may be painted at once.
    void draw(QPainter& painter, const QRegion& region, std::span<const VisibleStroke> visible,
              std::size_t finishedCount, const QRectF& area) const;
    // Remembers `visible` as laid on in `region`, once what `draw` painted there is to be shown.
    void noteShown(const QRegion& region, std::span<const VisibleStroke> visible, std::size_t finishedCount,
                   std::uint64_t currentRevision, const QRectF& area);
    void clear() {
        cache_.clear();
        current_ = {};
    }
    std::size_t cachedCount() const { return cache_.size(); }
    // Once `cancelled` is set, changes and paint stop at the next stroke: what they leave is not to
    // be shown. For a painter whose owner is going.
    void setCancel(const std::atomic<bool>* cancelled) { cancelled_ = cancelled; }

private:
    struct Picture {
        QImage image;
        QRectF bounds;             // in panel coordinates, within the panel
        double shownOpacity = -1;  // as last laid on; none yet
        bool used = false;
    };
    struct Current {
        bool shown = false;
        std::uint64_t revision = 0;
        QRectF bounds;
    };
    // Forgets every picture when the area, the panel or the pixel ratio changed.
    bool sameLayout(const QRectF& area, const QRect& panel, qreal ratio);
    Picture& picture(const VisibleStroke& v, const QRectF& area, const QRect& panel, qreal ratio);

    bool isCancelled() const { return cancelled_ && cancelled_->load(std::memory_order_relaxed); }

    const std::atomic<bool>* cancelled_ = nullptr;
    std::unordered_map<std::size_t, Picture> cache_;
    Current current_;
    QRectF cachedArea_;
    QRect cachedPanel_;
    qreal cachedRatio_ = 0;
};

}  // namespace zelvo::overlays
