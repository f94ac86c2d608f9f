#pragma once
// Part of the Wayland backend: one screen stream read from a PipeWire video node (the node a
// screen-cast portal hands over, or any video source). Frames in shared memory (or a DMA-BUF that
// maps to memory) are converted to opaque BGRA of the configured size, cropped to the source
// rectangle, stamped with the host clock on arrival and posted to the stream's queue; a frame is
// skipped while the queue still holds two. The cursor metadata of each buffer updates the feed.
// Thread: created and stopped on the caller's thread; PipeWire runs on a loop thread of its own;
// delivers on the queue.

#include "platform/capture/ScreenCapture.h"
#include "platform/capture/ScreenCursorFeed.h"
#include "platform/capture/StreamDelivery.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zelvo::wayland {

struct PipeWireSource {
    int remoteFd = -1;           // taken over; -1 connects to the PipeWire daemon of the environment
    std::uint32_t nodeID = 0;    // the video node to read
    std::string remoteName;      // with remoteFd -1: the daemon's socket name; empty takes the default
    Rect logicalFrame;           // where the stream lies in global points (maps its pixels to points)
};

class PipeWireStream final : public ScreenStream {
public:
    // Throws a CaptureError when PipeWire cannot be reached or the node cannot be connected.
    // `onStopped` runs once, after the stream has stopped (the portal session ends there).
    PipeWireStream(PipeWireSource source, const ScreenStreamConfiguration& configuration,
                   std::shared_ptr<ScreenCursorFeed> cursor, std::shared_ptr<SerialQueue> queue,
                   ScreenStreamCallbacks callbacks, std::function<void()> onStopped = {});
    ~PipeWireStream() override;

    void stop() override;
    std::int64_t droppedFrames() const override { return dropped_.load(); }
    std::int64_t lateSlots() const override { return 0; }

    class Reader;

private:
    std::unique_ptr<Reader> reader_;
    StreamDelivery<ScreenFrame> delivery_;
    std::atomic<std::int64_t> dropped_{0};
    std::function<void()> onStopped_;
    bool stopped_ = false;
};

}  // namespace zelvo::wayland
