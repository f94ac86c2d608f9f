#include "overlays/StrokeLayerWorker.h"

#include <QtGui/QPainter>

#include <chrono>
#include <cmath>

namespace zelvo::overlays {

StrokeLayerWorker::StrokeLayerWorker(std::function<void()> ready) : ready_(std::move(ready)) {
    thread_ = std::thread([this] { run(); });
}

StrokeLayerWorker::~StrokeLayerWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StrokeLayerWorker::request(LayerRequest request) {
    {
        std::lock_guard lock(mutex_);
        // A forgotten list stays forgotten though a newer request replaces the one that said so.
        if (pending_ && pending_->forget) request.forget = true;
        pending_ = std::move(request);
    }
    wake_.notify_one();
}

StrokeLayerWorker::Taken StrokeLayerWorker::take() {
    std::lock_guard lock(mutex_);
    announced_ = false;
    Taken out{published_, std::move(publishedChanges_)};
    publishedChanges_ = {};
    return out;
}

void StrokeLayerWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !pending_ && !busy_; });
}

double StrokeLayerWorker::lastComposeSeconds() const {
    std::lock_guard lock(mutex_);
    return composeSeconds_;
}

void StrokeLayerWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || pending_; });
        if (stop_) return;
        LayerRequest request = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        compose(request);
        lock.lock();
        busy_ = false;
        if (!pending_) idle_.notify_all();
    }
}

void StrokeLayerWorker::compose(const LayerRequest& r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (r.forget) painter_.clear();
    std::vector<VisibleStroke> visible;
    visible.reserve(r.visible.size());
    for (const LayerRequest::Entry& e : r.visible) visible.push_back({e.stroke.get(), e.opacity, e.index});
    const QSize size(int(std::ceil(r.panel.width() * r.ratio)), int(std::ceil(r.panel.height() * r.ratio)));
    if (layer_.size() != size || layer_.devicePixelRatio() != r.ratio) {
        layer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(r.ratio);
        layer_.fill(Qt::transparent);
        painter_.clear();
    }
    QRegion changed =
        painter_.changes(visible, r.finishedCount, r.currentRevision, r.area, r.panel, r.ratio).translated(-r.panel.topLeft());
    // What was drawn before is no longer known by its strokes: all of it goes.
    if (r.forget) changed = QRegion(QRect(QPoint(0, 0), r.panel.size()));
    if (!changed.isEmpty()) {
        // The main thread may still show the last layer: this one is drawn on a copy of it.
        layer_.bits();
        QPainter p(&layer_);
        p.translate(-r.panel.topLeft());
        p.setClipRegion(changed.translated(r.panel.topLeft()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : changed) p.fillRect(part.translated(r.panel.topLeft()), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.paint(p, changed.translated(r.panel.topLeft()), visible, r.finishedCount, r.currentRevision, r.area,
                       r.panel, r.ratio);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bool announce = false;
    {
        std::lock_guard lock(mutex_);
        composeSeconds_ = seconds;
        if (changed.isEmpty()) return;
        published_ = layer_;
        publishedChanges_ |= changed;
        announce = !announced_;
        announced_ = true;
    }
    if (announce) ready_();
}

}  // namespace zelvo::overlays
