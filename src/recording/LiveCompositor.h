#pragma once
// The Instant live compositor: composites the screen, camera and drawing of a running take into a
// finished movie, with the small holders its hand-over functions fill.
// Thread: any (intake never blocks; the holders and the preview are guarded by their own locks).

#include "model/BackgroundSettings.h"
#include "model/DrawingStroke.h"
#include "model/VideoLayer.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/core/Geometry.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/PixelBuffer.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo {

// What the live compositor draws: positions and sizes of the layers are fractions of `renderSize`.
struct InstantComposition {
    BackgroundSettings background;
    VideoLayer screenLayer;
    std::optional<VideoLayer> cameraLayer;
    double contentPadding = 0;
    double contentCornerRadius = 0;
    Size renderSize{1920, 1080};  // pixels
    int fps = 60;
};

// The newest camera picture; every store replaces the previous one. Thread: any.
class LatestFrameSlot {
public:
    void store(PixelBufferRef frame) {
        const std::lock_guard guard(lock_);
        frame_ = std::move(frame);
    }
    PixelBufferRef latest() const {
        const std::lock_guard guard(lock_);
        return frame_;
    }

private:
    mutable std::mutex lock_;
    PixelBufferRef frame_;
};

// The complete list of live drawing strokes, as last handed over. Thread: any.
class LiveEventStore {
public:
    using Strokes = std::shared_ptr<const std::vector<DrawingStroke>>;

    void store(Strokes strokes) {
        const std::lock_guard guard(lock_);
        strokes_ = std::move(strokes);
    }
    Strokes strokes() const {
        const std::lock_guard guard(lock_);
        return strokes_;
    }

private:
    mutable std::mutex lock_;
    Strokes strokes_;
};

class LiveCompositor {
public:
    virtual ~LiveCompositor() = default;

    // Creates the composite movie writer at the composition's render size and frame rate, with
    // these metadata items, and waits until it can take frames. Throws zelvo::Error when the writer
    // cannot be created. The blocking form of open(), for threads without an event loop.
    virtual void start(const std::filesystem::path& outputURL, const std::vector<MetadataItem>& metadata) = 0;
    // The same, awaited on the main thread and done off it; frames are taken once it returns.
    // Throws what start() throws, on the awaiting thread. By default start() runs on a worker.
    virtual QCoro::Task<void> open(std::filesystem::path outputURL, std::vector<MetadataItem> metadata);
    // One screen frame from any thread, without blocking: composited and written when the
    // back-pressure admits it, dropped otherwise.
    virtual void ingestScreenFrame(const ScreenFrame& frame) = 0;
    // Awaited on the main thread, completes off it: the file `start` was given once the writer
    // finished it; none when nothing was started, no frame was ever written (the writing is
    // cancelled) or the writer failed.
    virtual QCoro::Task<std::optional<std::filesystem::path>> finish() = 0;
    // The most recent composited frame, read under the preview lock; none before the first.
    virtual std::shared_ptr<const PixelBuffer> latestPreview() const = 0;

    LatestFrameSlot& cameraSlot() { return cameraSlot_; }
    const LatestFrameSlot& cameraSlot() const { return cameraSlot_; }
    LiveEventStore& eventStore() { return eventStore_; }
    const LiveEventStore& eventStore() const { return eventStore_; }

private:
    LatestFrameSlot cameraSlot_;
    LiveEventStore eventStore_;
};

// Makes the compositor for a composition; does not fail.
using LiveCompositorFactory = std::function<std::shared_ptr<LiveCompositor>(const InstantComposition&)>;

}  // namespace zelvo
