#include "overlays/DrawingOverlay.h"

#include "overlays/LayerSurface.h"
#include "overlays/OverlayScreens.h"
#include "overlays/StrokeLayerWorker.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <algorithm>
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
    // Only the finished layer is laid on, pixel for pixel. Where the worker presents the layers,
    // this is only for what the window system asks to be painted again; the worker then presents
    // its newer layer over it.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const qreal ratio = shown_.devicePixelRatio();
        for (const QRect& part : event->region()) {
            if (shown_.isNull()) {
                p.fillRect(part, Qt::transparent);
            } else {
                p.drawImage(QRectF(part), shown_,
                            QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
            }
        }
        if (worker_.presents())
            QMetaObject::invokeMethod(
                this,
                [this, region = event->region()] {
                    waitForToolkitDrawing();
                    worker_.presentAgain(region);
                },
                Qt::QueuedConnection);
    }

public:
    // The layer is composed on the worker; only what changed in it is painted again when it is taken.
    void refreshStrokes(const LayerRequest& request) {
        LayerRequest r = request;
        r.area = area();
        r.panel = rect();
        r.ratio = devicePixelRatioF();
        worker_.request(std::move(r));
    }

    void takeLayer() {
        StrokeLayerWorker::Taken taken = worker_.take();
        if (!taken.layer.isNull()) shown_ = std::move(taken.layer);
        if (!taken.changed.isEmpty()) update(taken.changed);
    }

    // Once shown: the worker presents the layers itself where the window system lets it.
    void attachSurface() {
        if (auto surface = makeLayerSurface(*this)) worker_.setSurface(std::move(surface));
    }
    bool presentsOnWorker() const { return worker_.presents(); }

    void waitForLayer() { worker_.waitIdle(); }
    void waitForStroke() { worker_.waitShown(); }
    double lastLayerSeconds() const { return worker_.lastComposeSeconds(); }

private:
    // The drawn-on area in this panel's coordinates.
    QRectF area() const {
        const Rect f = overlay_.frame_;
        return QRectF(f.x() - geometry().x(), f.y() - geometry().y(), f.width(), f.height());
    }

    DrawingOverlay& overlay_;
    QImage shown_;
    StrokeLayerWorker worker_{[this] { QMetaObject::invokeMethod(this, [this] { takeLayer(); }, Qt::QueuedConnection); }};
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
    for (const auto& panel : panels_) panel->attachSurface();
    panels_.front()->activateWindow();
    panels_.front()->raise();
    holding_ = false;
    timer_ = timers_.start(kRefreshInterval, TimerRepeat::repeating, [this] { refresh(Fade::sample); });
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
    refresh(Fade::hold);
}

void DrawingOverlay::continueStroke(Point global) {
    if (panels_.empty() || paused_) return;
    if (store_.extend(normalised(global), drawingTime(), palette_)) refresh(Fade::hold);
}

void DrawingOverlay::finishCurrentStroke() {
    if (!store_.finish(drawingTime())) return;
    if (options_.onStrokeCompleted) options_.onStrokeCompleted();
    refresh(Fade::hold);
}

std::vector<DrawingStroke> DrawingOverlay::takeStrokes() {
    std::vector<DrawingStroke> out = store_.take();
    requestLayers(drawingTime(), true, Fade::sample);
    return out;
}

void DrawingOverlay::waitForLayers() {
    for (const auto& panel : panels_) panel->waitForLayer();
}

void DrawingOverlay::finishLayers() {
    waitForLayers();
    for (const auto& panel : panels_) panel->takeLayer();
}

void DrawingOverlay::waitForStrokeInProgress() {
    for (const auto& panel : panels_) panel->waitForStroke();
}

bool DrawingOverlay::presentsOnWorkers() const {
    return !panels_.empty() &&
           std::all_of(panels_.begin(), panels_.end(), [](const auto& panel) { return panel->presentsOnWorker(); });
}

double DrawingOverlay::lastLayerSeconds() const {
    double most = 0;
    for (const auto& panel : panels_) most = std::max(most, panel->lastLayerSeconds());
    return most;
}

void DrawingOverlay::refresh(Fade fade) {
    const double now = drawingTime();
    if (onStrokesChanged_) onStrokesChanged_(store_.reported(now));
    requestLayers(now, false, fade);
}

void DrawingOverlay::requestLayers(double now, bool forget, Fade fade) {
    if (forget) {
        shared_.clear();
        released_ = 0;
        sharedCurrent_.reset();
        holding_ = false;
    }
    if (panels_.empty()) return;
    const std::vector<DrawingStroke>& strokes = store_.strokes();
    // Each finished stroke is copied once into a share of its own the workers read; faded ones are let go.
    shared_.resize(strokes.size());
    const std::size_t first = store_.firstLiveIndex(now);
    released_ = std::min(released_, first);
    for (; released_ < first; ++released_) shared_[released_].reset();
    LayerRequest request;
    request.finishedCount = strokes.size();
    request.currentRevision = store_.currentRevision();
    request.forget = forget;
    const auto shareOf = [&](const VisibleStroke& v) -> const std::shared_ptr<const DrawingStroke>& {
        std::shared_ptr<const DrawingStroke>* share = &sharedCurrent_;
        if (v.index < strokes.size()) {
            share = &shared_[v.index];
        } else if (sharedRevision_ != request.currentRevision) {
            sharedCurrent_.reset();
            sharedRevision_ = request.currentRevision;
        }
        if (!*share) *share = std::make_shared<const DrawingStroke>(*v.stroke);
        return *share;
    };
    if (fade == Fade::hold && holding_) {
        // The finished strokes as the last tick left them, and those finished since at full opacity:
        // only the stroke in progress changed, so only its place is drawn again.
        request.visible = held_;
        for (std::size_t i = heldCount_; i < strokes.size(); ++i) {
            const DrawingStroke& s = strokes[i];
            const double opacity = s.opacity(std::max(heldTime_, s.lastPointTime()));
            if (opacity > 0.01) request.visible.push_back({shareOf({&s, opacity, i}), opacity, i});
        }
        if (const auto& current = store_.current()) {
            const VisibleStroke v{&*current, 1.0, strokes.size()};
            request.visible.push_back({shareOf(v), 1.0, v.index});
        }
    } else {
        for (const VisibleStroke& v : store_.visibleStrokes(now)) request.visible.push_back({shareOf(v), v.opacity, v.index});
        held_.assign(request.visible.begin(), request.visible.end() - (store_.current() ? 1 : 0));
        heldCount_ = strokes.size();
        heldTime_ = now;
        holding_ = true;
    }
    for (const auto& panel : panels_) panel->refreshStrokes(request);
}

}  // namespace zelvo::overlays
