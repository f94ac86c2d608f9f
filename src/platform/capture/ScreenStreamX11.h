#pragma once
// Private to the X11 backend: one capture stream on a connection of its own. A grab thread reads
// the pixels at the requested rate (MIT-SHM; a Composite pixmap for a window), stamps them with the
// host clock and posts them to the stream's queue. It skips a frame while the queue still holds
// two, so a slow consumer costs frames, never memory.
// Thread: created and stopped on the caller's thread; grabs on its own; delivers on the queue.

#include "platform/capture/ScreenCapture.h"

#include "platform/capture/FrameTicker.h"
#include "platform/capture/StreamDelivery.h"

#include <atomic>
#include <memory>
#include <string>

namespace zelvo::x11 {

class StreamGrabber;

class ScreenStreamX11 final : public ScreenStream {
public:
    // Throws a CaptureError when the source cannot be captured.
    ScreenStreamX11(const std::string& displayName, const ScreenContentFilter& filter,
                    const ScreenStreamConfiguration& configuration, std::shared_ptr<SerialQueue> queue,
                    ScreenStreamCallbacks callbacks);
    ~ScreenStreamX11() override;

    void stop() override;
    std::int64_t droppedFrames() const override { return dropped_.load(); }
    std::int64_t lateSlots() const override { return ticker_->skippedSlots(); }

private:
    bool tick();

    std::unique_ptr<StreamGrabber> grabber_;
    StreamDelivery<ScreenFrame> delivery_;
    std::atomic<std::int64_t> dropped_{0};
    std::unique_ptr<FrameTicker> ticker_;
};

}  // namespace zelvo::x11
