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

// A large change is painted in at most this many slabs of rows, each of at least kSlabRows, and a
// newer request waits for one slab at most.
constexpr int kSlabs = 8;
constexpr int kSlabRows = 64;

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
        ++core_->requested;
    }
    core_->wake.notify_one();
}

void StrokeLayerWorker::setSlabHook(std::function<void()> hook) {
    std::lock_guard lock(core_->mutex);
    core_->slabHook = std::move(hook);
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

void StrokeLayerWorker::waitShown() {
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [&] {
        return core_->shown >= core_->requested || (!core_->pending && core_->again.isEmpty() && !core_->busy);
    });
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
        const std::uint64_t id = requested;
        const QRegion region = std::exchange(again, QRegion());
        busy = true;
        lock.unlock();
        if (request) {
            compose(*request, region, id);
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

bool StrokeLayerWorker::Core::newerRequestWaits() const {
    std::lock_guard lock(mutex);
    return pending.has_value() || stop;
}

void StrokeLayerWorker::Core::paint(const LayerRequest& r, const std::vector<VisibleStroke>& visible,
                                    const QRegion& target) {
    if (target.isEmpty()) return;
    // Painted in bands of rows at once, each by a painter of its own over the layer's pixels and
    // clipped to its rows: the same pixels as painted whole, since each is painted from the same
    // strokes and only the clip differs.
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
}

void StrokeLayerWorker::Core::markPainted(const QRegion& points, qreal ratio) {
    const QRegion painted = pixelsOf(points, ratio).intersected(QRect(QPoint(0, 0), layer.size()));
    for (Spare& s : spares) {
        s.stale |= painted;
        // A region of many pieces costs more to walk than the few pixels it spares.
        if (s.stale.rectCount() > 64) s.stale = s.stale.boundingRect();
    }
}

void StrokeLayerWorker::Core::show(const QRegion& painted, const QRegion& again, std::uint64_t id) {
    const QRegion changed = painted | std::exchange(unshown, QRegion());
    // Presented here, the changes are not painted on the main thread, which still takes the layer
    // for what the window system asks to be painted again.
    if (surface && present(changed | again)) {
        if (!changed.isEmpty()) publish({});
    } else if (!changed.isEmpty()) {
        publish(changed);
    }
    std::lock_guard lock(mutex);
    shown = std::max(shown, id);
    idle.notify_all();
}

void StrokeLayerWorker::Core::compose(const LayerRequest& r, QRegion alsoShow, std::uint64_t id) {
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
        owed = {};
        unshown = {};
    }
    QRegion inProgress;
    QRegion changed = painter.changes(visible, r.finishedCount, r.currentRevision, r.area, r.panel, r.ratio, &inProgress)
                          .translated(-r.panel.topLeft());
    inProgress.translate(-r.panel.topLeft());
    // What was drawn before is no longer known by its strokes: all of it goes.
    if (r.forget) changed = QRegion(QRect(QPoint(0, 0), r.panel.size()));
    if (cancelled) return;
    // What an earlier change left unpainted is painted from these strokes.
    changed |= std::exchange(owed, QRegion());
    QRegion painted;  // panel coordinates
    if (!changed.isEmpty()) {
        // A layer the main thread may hold is not drawn on; one left by a change cut short is.
        if (!layer.isDetached()) takeFreshLayer();
        painter.noteShown(changed.translated(r.panel.topLeft()), visible, r.finishedCount, r.currentRevision, r.area);
        // The stroke in progress first, shown at once where more is to be painted after it.
        const QRegion first = inProgress.intersected(changed);
        QRegion rest = changed.subtracted(first);
        paint(r, visible, first.translated(r.panel.topLeft()));
        painted = first;
        if (!first.isEmpty() && !rest.isEmpty()) {
            markPainted(painted, r.ratio);
            show(std::exchange(painted, QRegion()), std::exchange(alsoShow, QRegion()), id);
            takeFreshLayer();
        }
        // The rest in slabs of rows; a newer request takes over at the next slab.
        const QRect box = rest.boundingRect();
        const int slab = std::max(kSlabRows, (box.height() + kSlabs - 1) / kSlabs);
        for (int top = box.top(); !rest.isEmpty() && top <= box.bottom(); top += slab) {
            if (cancelled) return;
            const QRegion part = rest.intersected(QRect(box.left(), top, box.width(), slab));
            paint(r, visible, part.translated(r.panel.topLeft()));
            painted |= part;
            rest -= part;
            std::function<void()> hook;
            {
                std::lock_guard lock(mutex);
                hook = slabHook;
            }
            if (hook) hook();
            if (!rest.isEmpty() && newerRequestWaits()) {
                owed = rest;
                break;
            }
        }
        markPainted(painted, r.ratio);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(mutex);
        composeSeconds = seconds;
    }
    if (!owed.isEmpty()) {
        // Shown with the newer request's layer, which also paints what is left.
        unshown |= painted;
        std::lock_guard lock(mutex);
        again |= alsoShow;
        return;
    }
    show(painted, alsoShow, id);
}

}  // namespace zelvo::overlays
