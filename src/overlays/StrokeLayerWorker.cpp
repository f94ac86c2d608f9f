#include "overlays/StrokeLayerWorker.h"

#include "platform/core/ThreadReaper.h"
#include "platform/image/ParallelRows.h"

#include <QtGui/QPainter>

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace zelvo::overlays {
namespace {

// A region of the panel's points in the layer's pixels.
QRegion pixelsOf(const QRegion& points, qreal ratio) {
    QRegion pixels;
    for (const QRect& r : points)
        pixels |= QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
    return pixels;
}

// Copies `region` (pixels) of `from` into `to`, of the same size, in bands of rows at once when large.
void copyPixels(QImage& to, const QImage& from, const QRegion& region) {
    if (region.isEmpty()) return;
    const QRect box = region.boundingRect();
    uchar* const out = to.bits();
    const uchar* const in = from.constBits();
    const qsizetype outLine = to.bytesPerLine(), inLine = from.bytesPerLine();
    pixels::parallelRows(box.height(), box.width(), [&](int begin, int end) {
        for (const QRect& r : region) {
            const int top = std::max(r.top(), box.top() + begin), bottom = std::min(r.bottom(), box.top() + end - 1);
            for (int y = top; y <= bottom; ++y)
                std::memcpy(out + y * outLine + r.left() * 4, in + y * inLine + r.left() * 4, std::size_t(r.width()) * 4);
        }
    });
}

}  // namespace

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

void StrokeLayerWorker::setSurface(std::unique_ptr<LayerSurface> surface) {
    {
        std::lock_guard lock(core_->mutex);
        core_->presenting = surface != nullptr;
        core_->handedSurface = std::move(surface);
        // What the toolkit painted so far is shown again from the worker's layer.
        if (core_->presenting) core_->again = QRegion(QRect(0, 0, 1 << 20, 1 << 20));
    }
    core_->wake.notify_one();
}

bool StrokeLayerWorker::presents() const {
    std::lock_guard lock(core_->mutex);
    return core_->presenting;
}

void StrokeLayerWorker::presentAgain(const QRegion& region) {
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->presenting) return;
        core_->again |= region;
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
    core_->idle.wait(lock, [&] { return !core_->pending && core_->again.isEmpty() && !core_->busy; });
}

double StrokeLayerWorker::lastComposeSeconds() const {
    std::lock_guard lock(core_->mutex);
    return core_->composeSeconds;
}

void StrokeLayerWorker::Core::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stop || pending || !again.isEmpty(); });
        if (stop) return;
        if (handedSurface) surface = std::move(handedSurface);
        std::optional<LayerRequest> request = std::move(pending);
        pending.reset();
        const QRegion region = std::exchange(again, QRegion());
        busy = true;
        lock.unlock();
        if (request) {
            compose(*request, region);
        } else if (!layer.isNull()) {
            present(region);
        }
        lock.lock();
        busy = false;
        if (!pending && again.isEmpty()) idle.notify_all();
    }
}

bool StrokeLayerWorker::Core::present(const QRegion& region) {
    if (!surface || cancelled) return surface != nullptr;
    if (surface->present(layer, pixelsOf(region, layer.devicePixelRatio()))) return true;
    // What the window shows is no longer known: the main thread paints all of it from now on.
    surface.reset();
    {
        std::lock_guard lock(mutex);
        presenting = false;
    }
    publish(QRect(QPoint(0, 0), layer.deviceIndependentSize().toSize()));
    return false;
}

void StrokeLayerWorker::Core::takeFreshLayer() {
    for (Spare& s : spares) {
        if (!s.image.isDetached()) continue;
        // The main thread let this one go: brought up to date where it is behind, it is drawn on.
        copyPixels(s.image, layer, s.stale);
        std::swap(layer, s.image);
        s.stale = {};
        return;
    }
    // The main thread may still show every layer before: this one is drawn on a copy of the last.
    QImage copy(layer.size(), layer.format());
    copy.setDevicePixelRatio(layer.devicePixelRatio());
    copyPixels(copy, layer, QRect(QPoint(0, 0), layer.size()));
    if (spares.size() >= kSpares) spares.erase(spares.begin());
    spares.push_back({std::exchange(layer, std::move(copy)), {}});
}

void StrokeLayerWorker::Core::publish(const QRegion& toPaint) {
    std::lock_guard lock(mutex);
    published = layer;
    publishedChanges |= toPaint;
    // Under the lock, so no call comes once the worker has gone.
    if (!announced && ready) ready();
    announced = true;
}

void StrokeLayerWorker::Core::compose(const LayerRequest& r, const QRegion& again) {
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
        spares.clear();
        // Made now, with the layer: made later, behind a refresh the main thread has not taken,
        // the copy would fall on a pointer move.
        for (std::size_t i = 0; i < kSpares; ++i) {
            QImage spare(size, QImage::Format_ARGB32_Premultiplied);
            spare.setDevicePixelRatio(r.ratio);
            spare.fill(Qt::transparent);
            spares.push_back({std::move(spare), {}});
        }
        painter.clear();
    }
    QRegion changed = painter.changes(visible, r.finishedCount, r.currentRevision, r.area, r.panel, r.ratio)
                          .translated(-r.panel.topLeft());
    // What was drawn before is no longer known by its strokes: all of it goes.
    if (r.forget) changed = QRegion(QRect(QPoint(0, 0), r.panel.size()));
    if (cancelled) return;
    if (!changed.isEmpty()) {
        takeFreshLayer();
        const QRegion target = changed.translated(r.panel.topLeft());
        // A large part (a tick fades every stroke) is painted in bands of rows at once, each by a
        // painter of its own over the layer's pixels and clipped to its rows: the same pixels as
        // painted whole, since each is painted from the same strokes and only the clip differs.
        uchar* const bits = layer.bits();
        const QRect box = target.boundingRect();
        pixels::parallelRows(box.height(), long(std::ceil(box.width() * r.ratio * r.ratio)), [&](int begin, int end) {
            const QRegion part = target.intersected(QRect(box.left(), box.top() + begin, box.width(), end - begin));
            if (part.isEmpty()) return;
            QImage view(bits, layer.width(), layer.height(), layer.bytesPerLine(), layer.format());
            view.setDevicePixelRatio(r.ratio);
            QPainter p(&view);
            p.translate(-r.panel.topLeft());
            p.setClipRegion(part);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& rect : part) p.fillRect(rect, Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.draw(p, part, visible, r.finishedCount, r.area);
        });
        painter.noteShown(target, visible, r.finishedCount, r.currentRevision, r.area);
        const QRegion painted = pixelsOf(changed, r.ratio).intersected(QRect(QPoint(0, 0), layer.size()));
        for (Spare& s : spares) {
            s.stale |= painted;
            // A region of many pieces costs more to walk than the few pixels it spares.
            if (s.stale.rectCount() > 64) s.stale = s.stale.boundingRect();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(mutex);
        composeSeconds = seconds;
    }
    // Presented here, the changes are not painted on the main thread, which still takes the layer
    // for what the window system asks to be painted again.
    if (surface && present(changed | again)) {
        if (!changed.isEmpty()) publish({});
    } else if (!changed.isEmpty()) {
        publish(changed);
    }
}

}  // namespace zelvo::overlays
