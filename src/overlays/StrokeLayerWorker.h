#pragma once
// Composes one drawing panel's strokes into a layer on a thread of its own, so that the main thread
// only lays the finished layer on: every finished stroke fades on every tick, and blending them all
// again costs far more than a tick may take. One request at a time; a newer one replaces a request
// not yet begun. Thread: request, take and wait on the main thread; composing on the worker.

#include "overlays/DrawingStore.h"
#include "overlays/LiveStrokePainter.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelvo::overlays {

struct LayerRequest {
    struct Entry {
        std::shared_ptr<const DrawingStroke> stroke;  // never changed: read on the worker without a copy
        double opacity;
        std::size_t index;  // in the store; the stroke in progress has index `finishedCount`
    };
    std::vector<Entry> visible;
    std::size_t finishedCount = 0;
    std::uint64_t currentRevision = 0;
    QRectF area;
    QRect panel;
    qreal ratio = 1;
    bool forget = false;  // the store was emptied: the strokes' indices start again
};

class StrokeLayerWorker {
public:
    // `ready` is called on the worker when a layer is waiting to be taken and none was before.
    explicit StrokeLayerWorker(std::function<void()> ready);
    ~StrokeLayerWorker();
    StrokeLayerWorker(const StrokeLayerWorker&) = delete;
    StrokeLayerWorker& operator=(const StrokeLayerWorker&) = delete;

    void request(LayerRequest request);
    // The latest layer and what changed in it since the last take (empty when nothing did).
    struct Taken {
        QImage layer;
        QRegion changed;
    };
    Taken take();
    // Blocks until no request is waiting or being composed.
    void waitIdle();
    // How long the last layer took to compose, in seconds.
    double lastComposeSeconds() const;

private:
    // Shared with the thread, so the worker can go without waiting for a layer being composed: that
    // layer stops at its next stroke (no painting then outlives the application for long), and the
    // thread ends, and is joined, on the reaper's thread.
    struct Core {
        void run();
        void compose(const LayerRequest& request);

        std::function<void()> ready;  // emptied under the lock when the worker goes
        mutable std::mutex mutex;
        std::condition_variable wake, idle;
        std::optional<LayerRequest> pending;
        bool busy = false, stop = false, announced = false;
        std::atomic<bool> cancelled{false};  // the worker has gone: a layer being composed is dropped
        QImage published;
        QRegion publishedChanges;
        double composeSeconds = 0;

        // The thread's own.
        LiveStrokePainter painter;
        QImage layer;
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::thread thread_;
};

}  // namespace zelvo::overlays
