#include "overlays/StrokeLayerWorker.h"

#include "platform/core/ThreadReaper.h"

#include <QtGui/QPainter>

#include <chrono>
#include <cmath>

namespace zelvo::overlays {

StrokeLayerWorker::StrokeLayerWorker(std::function<void()> ready) {
    core_->ready = std::move(ready);
    core_->painter.setCancel(&core_->cancelled);
    thread_ = std::thread([core = core_] { core->run(); });
}

StrokeLayerWorker::~StrokeLayerWorker() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stop = true;
        core_->ready = nullptr;
    }
    core_->cancelled = true;
    core_->wake.notify_all();
    joinOffThread(std::move(thread_));
}

void StrokeLayerWorker::request(LayerRequest request) {
    {
        std::lock_guard lock(core_->mutex);
        // A forgotten list stays forgotten though a newer request replaces the one that said so.
        if (core_->pending && core_->pending->forget) request.forget = true;
        core_->pending = std::move(request);
    }
    core_->wake.notify_one();
}

StrokeLayerWorker::Taken StrokeLayerWorker::take() {
    std::lock_guard lock(core_->mutex);
    core_->announced = false;
    Taken out{core_->published, std::move(core_->publishedChanges)};
    core_->publishedChanges = {};
    return out;
}

void StrokeLayerWorker::waitIdle() {
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [&] { return !core_->pending && !core_->busy; });
}

double StrokeLayerWorker::lastComposeSeconds() const {
    std::lock_guard lock(core_->mutex);
    return core_->composeSeconds;
}

void StrokeLayerWorker::Core::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stop || pending; });
        if (stop) return;
        LayerRequest request = std::move(*pending);
        pending.reset();
        busy = true;
        lock.unlock();
        compose(request);
        lock.lock();
        busy = false;
        if (!pending) idle.notify_all();
    }
}

void StrokeLayerWorker::Core::compose(const LayerRequest& r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (r.forget) painter.clear();
    std::vector<VisibleStroke> visible;
    visible.reserve(r.visible.size());
    for (const LayerRequest::Entry& e : r.visible) visible.push_back({e.stroke.get(), e.opacity, e.index});
    const QSize size(int(std::ceil(r.panel.width() * r.ratio)), int(std::ceil(r.panel.height() * r.ratio)));
    if (layer.size() != size || layer.devicePixelRatio() != r.ratio) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(r.ratio);
        layer.fill(Qt::transparent);
        painter.clear();
    }
    QRegion changed = painter.changes(visible, r.finishedCount, r.currentRevision, r.area, r.panel, r.ratio)
                          .translated(-r.panel.topLeft());
    // What was drawn before is no longer known by its strokes: all of it goes.
    if (r.forget) changed = QRegion(QRect(QPoint(0, 0), r.panel.size()));
    if (cancelled) return;
    if (!changed.isEmpty()) {
        // The main thread may still show the last layer: this one is drawn on a copy of it.
        layer.bits();
        QPainter p(&layer);
        p.translate(-r.panel.topLeft());
        p.setClipRegion(changed.translated(r.panel.topLeft()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& part : changed) p.fillRect(part.translated(r.panel.topLeft()), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.paint(p, changed.translated(r.panel.topLeft()), visible, r.finishedCount, r.currentRevision,
                      r.area, r.panel, r.ratio);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(mutex);
        composeSeconds = seconds;
        if (changed.isEmpty()) return;
        published = layer;
        publishedChanges |= changed;
        // Under the lock, so no call comes once the worker has gone.
        if (!announced && ready) ready();
        announced = true;
    }
}

}  // namespace zelvo::overlays
