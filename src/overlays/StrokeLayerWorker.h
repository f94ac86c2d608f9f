#pragma once
// Composes one drawing panel's strokes into a layer on a thread of its own, so that the main thread
// only lays the finished layer on: every finished stroke fades on every tick, and blending them all
// again costs far more than a tick may take. One request at a time; a newer one replaces a request
// not yet begun. With a surface the worker also puts each layer's changes onto the panel's window
// itself. A large change (a tick fades every stroke) is painted in slabs of rows, each in bands on
// the image library's threads; a newer request that comes meanwhile is taken up at the next slab,
// its stroke in progress painted and shown first and the rest of the change after it, so a pointer
// move never waits for a refresh. Thread: request, take and wait on the main thread; composing and
// presenting on the worker.

#include "overlays/DrawingStore.h"
#include "overlays/LayerSurface.h"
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
    // From now on each layer's changes are presented on `surface` by the worker; once it fails they
    // are handed to the main thread to paint again.
    void setSurface(std::unique_ptr<LayerSurface> surface);
    // Whether the layers are presented by the worker (a surface was given and has not failed).
    bool presents() const;
    // Presents `region` (panel coordinates) of the latest layer again, as after the toolkit painted
    // over it.
    void presentAgain(const QRegion& region);
    // The latest layer and what changed in it since the last take that the main thread is to paint
    // (empty when nothing did, or the worker presented it).
    struct Taken {
        QImage layer;
        QRegion changed;
    };
    Taken take();
    // Blocks until no request is waiting or being composed or presented.
    void waitIdle();
    // Blocks until a layer holding the latest request's stroke in progress is shown (presented, or
    // waiting to be taken), though the rest of a large change may still be painted.
    void waitShown();
    // For tests: called on the worker after each slab of a large change.
    void setSlabHook(std::function<void()> hook);
    // How long the last layer took to compose, in seconds.
    double lastComposeSeconds() const;

private:
    // Shared with the thread, so the worker can go without waiting for a layer being composed: that
    // layer stops at its next stroke (no painting then outlives the application for long), and the
    // thread ends, and is joined, on the reaper's thread.
    struct Core {
        void run();
        void compose(const LayerRequest& request, QRegion alsoShow, std::uint64_t id);
        // Paints `part` (panel coordinates) of the layer from the request's strokes.
        void paint(const LayerRequest& request, const std::vector<VisibleStroke>& visible, const QRegion& part);
        // Notes `painted` (panel coordinates) as changed in the layer, for the spares behind it.
        void markPainted(const QRegion& painted, qreal ratio);
        // Shows `painted` and what was painted before but not shown yet (panel coordinates), and
        // presents `alsoShow` again; the request `id` is then shown.
        void show(const QRegion& painted, const QRegion& alsoShow, std::uint64_t id);
        bool newerRequestWaits() const;
        // Presents `region` (panel coordinates) of the layer; false when the surface failed, which
        // is then let go.
        bool present(const QRegion& region);
        // Hands the layer to the main thread with what it is to paint of it.
        void publish(const QRegion& toPaint);
        // Makes `layer` one the main thread does not hold, as it was.
        void takeFreshLayer();

        std::function<void()> ready;  // emptied under the lock when the worker goes
        mutable std::mutex mutex;
        std::condition_variable wake, idle;
        std::optional<LayerRequest> pending;
        std::uint64_t requested = 0, shown = 0;  // requests made, the latest whose stroke in progress shows
        std::function<void()> slabHook;
        QRegion again;                            // to present again
        std::unique_ptr<LayerSurface> handedSurface;  // until the worker takes it
        bool presenting = false;                  // a surface is given and has not failed
        bool busy = false, stop = false, announced = false;
        std::atomic<bool> cancelled{false};  // the worker has gone: a layer being composed is dropped
        QImage published;
        QRegion publishedChanges;
        double composeSeconds = 0;

        // The thread's own.
        LiveStrokePainter painter;
        QImage layer;
        // Of a large change left for a newer request: the part still to paint (though the painter
        // counts it as shown) and the painted part not yet shown, both in panel coordinates.
        QRegion owed, unshown;
        // Layers before, kept so that the main thread never lets the last hold of a layer go (a large
        // free) and reused once it has, each behind `layer` by `stale` (pixels). Two, since the main
        // thread may still show the one before the last when the next is drawn (a tick's layer not yet
        // taken when a pointer move comes): a copy of the whole layer then would cost more than the
        // move.
        struct Spare {
            QImage image;
            QRegion stale;
        };
        static constexpr std::size_t kSpares = 2;
        std::vector<Spare> spares;
        std::unique_ptr<LayerSurface> surface;
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::thread thread_;
};

}  // namespace zelvo::overlays
