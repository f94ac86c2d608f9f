#include "platform/capture/VideoCaptureSynthetic.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/FrameTicker.h"
#include "platform/capture/StreamDelivery.h"
#include "platform/capture/VideoModeChoice.h"
#include "platform/core/Clock.h"
#include "platform/media/FramePool.h"

#include <array>
#include <cmath>
#include <cstring>

namespace zelvo {

namespace {

constexpr std::array<std::uint32_t, 8> kBars{0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                             0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
constexpr std::uint32_t kSquare = 0xFF404040;
constexpr int kStepPixels = 8;
// Frames reused once the queue and the writer let go of them.
constexpr std::size_t kPooledFrames = 6;

const std::vector<VideoDevice>& syntheticDevices() {
    static const std::vector<VideoDevice> devices{
        {kSyntheticCameraID,
         "Zelvo Test Camera",
         "",
         false,
         {{1920, 1080, 30}, {1280, 720, 30}, {640, 480, 30}}},
        {kSyntheticDeviceID, "Zelvo Test Device", "", true, {{590, 1280, 30}}},
    };
    return devices;
}

struct SquarePlace {
    int x, y, size;
};

SquarePlace squareOf(std::int64_t index, int width, int height) {
    const int size = std::max(1, std::min(width, height) / 6);
    const int travel = std::max(1, width - size);
    return {static_cast<int>((index * kStepPixels) % travel), (height - size) / 2, size};
}

class SyntheticStream final : public VideoCaptureStream {
public:
    SyntheticStream(const VideoMode& mode, std::shared_ptr<SerialQueue> queue, VideoStreamCallbacks callbacks)
        : mode_(mode),
          base_(PixelBuffer::create(mode.width, mode.height)),
          pool_(mode.width, mode.height, kPooledFrames),
          delivery_(std::move(queue), std::move(callbacks.onFrame), std::move(callbacks.onStop)) {
        for (int y = 0; y < mode.height; ++y) {
            for (int x = 0; x < mode.width; ++x)
                base_->setPixel(x, y, syntheticPatternPixel(x, y, -1, mode.width, mode.height));
        }
        const auto fps = static_cast<std::int32_t>(std::lround(mode.frameRate));
        duration_ = MediaTime(1, fps > 0 ? fps : 30);
        ticker_ = std::make_unique<FrameTicker>(duration_, [this] { return tick(); });
    }
    ~SyntheticStream() override { stop(); }

    void stop() override {
        ticker_->stop();
        delivery_.close();
    }
    VideoMode mode() const override { return mode_; }

private:
    bool tick() {
        if (delivery_.pending() >= 2) return true;
        const MediaTime stamp = hostTime();
        std::shared_ptr<PixelBuffer> frame = pool_.acquire(FramePool::Fill::Any);
        std::memcpy(frame->data(), base_->data(), base_->byteCount());
        const SquarePlace square = squareOf(index_, mode_.width, mode_.height);
        for (int y = square.y; y < square.y + square.size && y < mode_.height; ++y) {
            for (int x = square.x; x < square.x + square.size && x < mode_.width; ++x)
                frame->setPixel(x, y, kSquare);
        }
        ++index_;
        delivery_.post({frame, stamp, duration_});
        return true;
    }

    VideoMode mode_;
    std::shared_ptr<PixelBuffer> base_;
    MediaTime duration_;
    std::int64_t index_ = 0;
    FramePool pool_;
    StreamDelivery<CameraFrame> delivery_;
    std::unique_ptr<FrameTicker> ticker_;
};

class VideoCaptureSynthetic final : public VideoCapture {
public:
    CapturePermission accessStatus() override { return CapturePermission::Authorized; }
    std::vector<VideoDevice> devices() override { return syntheticDevices(); }

    std::unique_ptr<VideoCaptureStream> startStream(const std::string& uniqueID,
                                                    std::optional<VideoMode> mode,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    VideoStreamCallbacks callbacks) override {
        if (!queue) throw captureError(CaptureErrorCode::InvalidConfiguration, "no queue");
        for (const VideoDevice& device : syntheticDevices()) {
            if (device.uniqueID != uniqueID) continue;
            return std::make_unique<SyntheticStream>(*chooseVideoMode(device.modes, mode), std::move(queue),
                                                     std::move(callbacks));
        }
        throw captureError(CaptureErrorCode::VideoDeviceNotFound, uniqueID);
    }
};

}  // namespace

std::uint32_t syntheticPatternPixel(int x, int y, std::int64_t index, int width, int height) {
    if (index >= 0) {
        const SquarePlace square = squareOf(index, width, height);
        if (x >= square.x && x < square.x + square.size && y >= square.y && y < square.y + square.size)
            return kSquare;
    }
    const auto bar =
        static_cast<std::size_t>(static_cast<long long>(x) * static_cast<long long>(kBars.size()) / width);
    return kBars[std::min(bar, kBars.size() - 1)];
}

std::unique_ptr<VideoCapture> makeVideoCaptureSynthetic() {
    return std::make_unique<VideoCaptureSynthetic>();
}

}  // namespace zelvo
