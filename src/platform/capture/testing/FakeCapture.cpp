#include "platform/capture/testing/FakeCapture.h"

#include "platform/capture/CaptureError.h"

#include <cstring>

namespace zelvo::test {

namespace {

template <typename Stream, typename Control>
class StreamHandle final : public Stream {
public:
    explicit StreamHandle(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    ~StreamHandle() override { control_->stop(); }
    void stop() override { control_->stop(); }

protected:
    std::shared_ptr<Control> control_;
};

class ScreenHandle final : public ScreenStream {
public:
    explicit ScreenHandle(std::shared_ptr<FakeScreenStream> control) : control_(std::move(control)) {}
    ~ScreenHandle() override { control_->stop(); }
    void stop() override { control_->stop(); }
    std::int64_t droppedFrames() const override { return 0; }
    std::int64_t lateSlots() const override { return 0; }

private:
    std::shared_ptr<FakeScreenStream> control_;
};

class VideoHandle final : public VideoCaptureStream {
public:
    VideoHandle(std::shared_ptr<FakeVideoStream> control, VideoMode mode)
        : control_(std::move(control)), mode_(mode) {}
    ~VideoHandle() override { control_->stop(); }
    void stop() override { control_->stop(); }
    VideoMode mode() const override { return mode_; }

private:
    std::shared_ptr<FakeVideoStream> control_;
    VideoMode mode_;
};

template <typename Failure>
void throwIfSet(Failure& failure) {
    if (failure) {
        const Error error = *failure;
        failure.reset();
        throw error;
    }
}

}  // namespace

ShareableContent FakeScreenCapture::shareableContent() {
    ++contentRequests;
    if (failingContentRequests > 0) {
        --failingContentRequests;
        throw captureError(CaptureErrorCode::DisplayUnavailable, "scripted failure");
    }
    return content;
}

PixelBufferRef FakeScreenCapture::windowImage(std::uint32_t windowID) {
    const auto it = windowImages.find(windowID);
    return it == windowImages.end() ? nullptr : it->second;
}

std::unique_ptr<ScreenStream> FakeScreenCapture::startStream(const ScreenContentFilter& filter,
                                                             const ScreenStreamConfiguration& configuration,
                                                             std::shared_ptr<SerialQueue> queue,
                                                             ScreenStreamCallbacks callbacks) {
    throwIfSet(startFailure);
    auto control =
        std::make_shared<FakeScreenStream>(ScreenStreamRequest{filter, configuration}, std::move(queue),
                                           std::move(callbacks.onFrame), std::move(callbacks.onStop));
    streams.push_back(control);
    return std::make_unique<ScreenHandle>(control);
}

std::unique_ptr<AudioCaptureStream> FakeAudioCapture::startStream(const std::string& sourceName,
                                                                  std::optional<AudioFormat> format,
                                                                  std::shared_ptr<SerialQueue> queue,
                                                                  AudioStreamCallbacks callbacks) {
    throwIfSet(startFailure);
    auto control =
        std::make_shared<FakeAudioStream>(AudioStreamRequest{sourceName, format}, std::move(queue),
                                          std::move(callbacks.onBuffer), std::move(callbacks.onStop));
    streams.push_back(control);
    return std::make_unique<StreamHandle<AudioCaptureStream, FakeAudioStream>>(control);
}

std::unique_ptr<VideoCaptureStream> FakeVideoCapture::startStream(const std::string& uniqueID,
                                                                  std::optional<VideoMode> mode,
                                                                  std::shared_ptr<SerialQueue> queue,
                                                                  VideoStreamCallbacks callbacks) {
    throwIfSet(startFailure);
    VideoMode running = mode.value_or(VideoMode{});
    for (const VideoDevice& device : deviceList) {
        if (device.uniqueID == uniqueID && !mode && !device.modes.empty()) running = device.modes.front();
    }
    auto control =
        std::make_shared<FakeVideoStream>(VideoStreamRequest{uniqueID, mode}, std::move(queue),
                                          std::move(callbacks.onFrame), std::move(callbacks.onStop));
    streams.push_back(control);
    return std::make_unique<VideoHandle>(control, running);
}

AudioBuffer makeAudioBuffer(int frames, const MediaTime& presentationTime, float value, AudioFormat format) {
    AudioBuffer buffer;
    buffer.format = format;
    buffer.frameCount = frames;
    buffer.presentationTime = presentationTime;
    buffer.duration = MediaTime(frames, format.sampleRate);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(format.bytesPerFrame()));
    if (format.sample == AudioFormat::Sample::Float32) {
        auto* samples = reinterpret_cast<float*>(bytes->data());
        for (std::size_t i = 0; i < bytes->size() / 4; ++i) samples[i] = value;
    } else {
        auto* samples = reinterpret_cast<std::int16_t*>(bytes->data());
        for (std::size_t i = 0; i < bytes->size() / 2; ++i)
            samples[i] = static_cast<std::int16_t>(value * 32767);
    }
    buffer.data = std::move(bytes);
    return buffer;
}

}  // namespace zelvo::test
