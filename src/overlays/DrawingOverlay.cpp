#include "overlays/DrawingOverlay.h"

#include "overlays/OverlayScreens.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace zelvo::overlays {

// One screen's part of the drawn-on area.
class DrawingCanvas final : public QWidget {
public:
    DrawingCanvas(DrawingOverlay& overlay, const QRect& geometry) : overlay_(overlay) {
        preparePanel(*this, PanelKind::clickCatching);
        setGeometry(geometry);
        setCursor(Qt::CrossCursor);
        setMouseTracking(false);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (overlay_.isActive()) overlay_.beginStroke({e->globalPosition().x(), e->globalPosition().y()});
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (overlay_.isActive()) overlay_.continueStroke({e->globalPosition().x(), e->globalPosition().y()});
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) overlay_.finishCurrentStroke();
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : event->region()) p.fillRect(part, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const DrawingStore& store = overlay_.store_;
        const auto visible = overlay_.visibleStrokes(overlay_.drawingTime());
        painter_.paint(p, event->region(), visible, store.strokes().size(), store.currentRevision(), area(), rect(),
                       devicePixelRatioF());
    }

public:
    // Only the strokes that appeared, went or changed their opacity are painted again.
    void refreshStrokes(std::span<const VisibleStroke> visible) {
        const DrawingStore& store = overlay_.store_;
        const QRegion dirty = painter_.changes(visible, store.strokes().size(), store.currentRevision(), area(), rect(),
                                               devicePixelRatioF());
        if (!dirty.isEmpty()) update(dirty);
    }

    // The strokes' pictures are known by their place in the list, which starts again when emptied.
    void forgetPictures() {
        painter_.clear();
        update();
    }

private:
    // The drawn-on area in this panel's coordinates.
    QRectF area() const {
        const Rect f = overlay_.frame_;
        return QRectF(f.x() - geometry().x(), f.y() - geometry().y(), f.width(), f.height());
    }

    DrawingOverlay& overlay_;
    LiveStrokePainter painter_;
};

DrawingOverlay::DrawingOverlay(DrawingOverlayOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : HostClock::shared()),
      timers_(options_.timers ? *options_.timers : QtTimerSource::shared()) {
    origin_ = clock_.nowSeconds();
}

DrawingOverlay::~DrawingOverlay() {
    if (active_) QCoreApplication::instance()->removeEventFilter(this);
}

void DrawingOverlay::setElapsedTime(double elapsedSeconds) {
    origin_ = (paused_ ? pausedAt_ : clock_.nowSeconds()) - elapsedSeconds;
}

double DrawingOverlay::drawingTime() const { return (paused_ ? pausedAt_ : clock_.nowSeconds()) - origin_; }

void DrawingOverlay::setPaused(bool paused) {
    if (paused == paused_) return;
    if (paused) {
        if (store_.current()) finishCurrentStroke();
        pausedAt_ = clock_.nowSeconds();
        paused_ = true;
    } else {
        origin_ += clock_.nowSeconds() - pausedAt_;
        paused_ = false;
    }
}

Rect DrawingOverlay::overlayFrame() const {
    if (region_) return region_->standardized();
    if (!displays_.empty()) {
        Rect frame = displays_.front().standardized();
        for (const Rect& display : displays_) frame = frame.unionWith(display.standardized());
        return frame;
    }
    if (auto desktop = desktopFrame()) return *desktop;
    return kFallbackFrame;
}

std::vector<QWidget*> DrawingOverlay::panels() const {
    std::vector<QWidget*> out;
    for (const auto& panel : panels_) out.push_back(panel.get());
    return out;
}

void DrawingOverlay::show() {
    hide();
    active_ = true;
    frame_ = overlayFrame();
    const QRect area = toOuterQRect(frame_);
    // Only what is recorded is drawn on: the region, else each recorded display (the frame spans
    // them all, but the screens between them are not recorded).
    std::vector<QRect> covered;
    if (region_ || displays_.empty()) {
        covered.push_back(area);
    } else {
        for (const Rect& display : displays_) covered.push_back(toOuterQRect(display.standardized()));
    }
    // One panel per screen each covered part crosses, each with that screen's own geometry.
    for (const QRect& part : covered)
        for (QScreen* screen : orderedScreens()) {
            const QRect piece = part.intersected(screen->geometry());
            if (piece.isEmpty()) continue;
            panels_.push_back(std::make_unique<DrawingCanvas>(*this, piece));
        }
    if (panels_.empty()) panels_.push_back(std::make_unique<DrawingCanvas>(*this, area));
    for (const auto& panel : panels_) panel->show();
    panels_.front()->activateWindow();
    panels_.front()->raise();
    timer_ = timers_.start(kRefreshInterval, TimerRepeat::repeating, [this] { refresh(); });
    QCoreApplication::instance()->installEventFilter(this);
    emit activeChanged(true);
}

void DrawingOverlay::hide() {
    if (!active_) return;
    active_ = false;
    if (store_.current()) finishCurrentStroke();
    timer_.reset();
    QCoreApplication::instance()->removeEventFilter(this);
    for (const auto& panel : panels_) panel->hide();
    panels_.clear();
    emit activeChanged(false);
}

bool DrawingOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (onDismiss_) onDismiss_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

Point DrawingOverlay::normalised(Point p) const {
    return {(p.x - frame_.x()) / frame_.width(), (p.y - frame_.y()) / frame_.height()};
}

void DrawingOverlay::beginStroke(Point global) {
    if (panels_.empty() || paused_) return;
    store_.begin(normalised(global), drawingTime(), palette_);
    refresh();
}

void DrawingOverlay::continueStroke(Point global) {
    if (panels_.empty() || paused_) return;
    if (store_.extend(normalised(global), drawingTime(), palette_)) refresh();
}

void DrawingOverlay::finishCurrentStroke() {
    if (!store_.finish(drawingTime())) return;
    if (options_.onStrokeCompleted) options_.onStrokeCompleted();
    refresh();
}

std::vector<DrawingStroke> DrawingOverlay::takeStrokes() {
    for (const auto& panel : panels_) panel->forgetPictures();
    return store_.take();
}

void DrawingOverlay::refresh() {
    const double now = drawingTime();
    if (onStrokesChanged_) onStrokesChanged_(store_.reported(now));
    if (panels_.empty()) return;
    const auto visible = store_.visibleStrokes(now);
    for (const auto& panel : panels_) panel->refreshStrokes(visible);
}

}  // namespace zelvo::overlays
