#pragma once
// Private to the X11 backend: one capture stream on a connection of its own. A grab thread reads
// the pixels at the requested rate (MIT-SHM; a Composite pixmap for a window), stamps them with the
// host clock and posts them to the stream's queue. It skips a frame while the queue still holds
// two, so a slow consumer costs frames, never memory.
// Thread: created and stopped on the caller's thread; grabs on its own; delivers on the queue.

#include "platform/capture/ScreenCapture.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

private:
    struct Delivery;

    void run();

    std::unique_ptr<StreamGrabber> grabber_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<Delivery> delivery_;
    MediaTime interval_;
    std::atomic<std::int64_t> dropped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zelvo::x11
