#pragma once
// Draws the live drawing panel's strokes: a glowing line coloured along its length, or for the fun
// palette a trail of coloured dots. A finished stroke no longer changes but for its opacity, so it is
// drawn once into a picture of its own and laid on at its opacity afterwards; pictures of strokes that
// are no longer shown are let go. Thread: main thread.

#include "overlays/DrawingStore.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <cstddef>
#include <span>
#include <unordered_map>

class QPainter;

namespace zelvo::overlays {

// Draws `stroke` (points normalised to `area`) with `opacity`; one with fewer than two points draws
// nothing.
void paintLiveStroke(QPainter& painter, const DrawingStroke& stroke, const QRectF& area, double opacity);
// Where that drawing reaches, in the painter's coordinates (empty for fewer than two points).
QRectF liveStrokeBounds(const DrawingStroke& stroke, const QRectF& area);

class LiveStrokePainter {
public:
    // Paints `visible` over `area` (the panel's rectangle, in the painter's coordinates) at the given
    // device pixel ratio; entries with an index of `finishedCount` or more are still being drawn.
    void paint(QPainter& painter, std::span<const VisibleStroke> visible, std::size_t finishedCount,
               const QRectF& area, qreal devicePixelRatio);
    void clear() {
        cache_.clear();
        painted_ = {};
    }
    // What the last paint covered, so that the next one need only clear that and the new strokes.
    QRectF painted() const { return painted_; }
    std::size_t cachedCount() const { return cache_.size(); }

private:
    struct Picture {
        QImage image;
        QPointF origin;  // in area coordinates
        bool used = false;
    };
    std::unordered_map<std::size_t, Picture> cache_;
    QRectF cachedArea_;
    QRectF painted_;
    qreal cachedRatio_ = 0;
};

}  // namespace zelvo::overlays
