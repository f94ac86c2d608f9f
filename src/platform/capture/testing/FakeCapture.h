#pragma once
// Scripted stand-ins for the capture seams, for tests of the services above them: the content,
// the devices and the failures are set by the test, and every started stream is kept so the test
// can feed it and see how it was started and whether it was stopped.
// Thread: configured and inspected on the test's thread; used from the thread under test.

#include "platform/capture/AudioCapture.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/VideoCapture.h"
#include "platform/capture/testing/FakeStream.h"

#include <map>
#include <optional>
#include <vector>

namespace zelvo::test {

struct ScreenStreamRequest {
    ScreenContentFilter filter;
    ScreenStreamConfiguration configuration;
};
using FakeScreenStream = FakeStreamControl<ScreenFrame, ScreenStreamRequest>;

class FakeScreenCapture final : public ScreenCapture {
public:
    CapturePermission access = CapturePermission::Authorized;
    ShareableContent content;
    int failingContentRequests = 0;  // the next this many requests throw
    int contentRequests = 0;
    std::optional<double> scale = 1.0;
    std::map<std::uint32_t, PixelBufferRef> windowImages;
    std::optional<Error> startFailure;  // thrown by the next start
    std::vector<std::shared_ptr<FakeScreenStream>> streams;

    CapturePermission accessStatus() override { return access; }
    ShareableContent shareableContent() override;
    PixelBufferRef windowImage(std::uint32_t windowID) override;
    std::optional<double> mainScreenScale() override { return scale; }
    std::unique_ptr<ScreenStream> startStream(const ScreenContentFilter& filter,
                                              const ScreenStreamConfiguration& configuration,
                                              std::shared_ptr<SerialQueue> queue,
                                              ScreenStreamCallbacks callbacks) override;
};

struct AudioStreamRequest {
    std::string sourceName;
    std::optional<AudioFormat> format;
};
using FakeAudioStream = FakeStreamControl<AudioBuffer, AudioStreamRequest>;

class FakeAudioCapture final : public AudioCapture {
public:
    CapturePermission access = CapturePermission::Authorized;
    std::vector<AudioSource> inputs;
    std::optional<std::string> defaultSource;
    std::optional<std::string> systemAudioSource;
    std::optional<Error> startFailure;
    std::vector<std::shared_ptr<FakeAudioStream>> streams;

    CapturePermission accessStatus() override { return access; }
    std::vector<AudioSource> sources() override { return inputs; }
    std::optional<std::string> defaultSourceName() override { return defaultSource; }
    std::optional<std::string> systemAudioSourceName() override { return systemAudioSource; }
    std::unique_ptr<AudioCaptureStream> startStream(const std::string& sourceName,
                                                    std::optional<AudioFormat> format,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    AudioStreamCallbacks callbacks) override;
};

struct VideoStreamRequest {
    std::string uniqueID;
    std::optional<VideoMode> mode;
};
using FakeVideoStream = FakeStreamControl<CameraFrame, VideoStreamRequest>;

class FakeVideoCapture final : public VideoCapture {
public:
    CapturePermission access = CapturePermission::Authorized;
    std::vector<VideoDevice> deviceList;
    std::optional<Error> startFailure;
    std::vector<std::shared_ptr<FakeVideoStream>> streams;

    CapturePermission accessStatus() override { return access; }
    std::vector<VideoDevice> devices() override { return deviceList; }
    std::unique_ptr<VideoCaptureStream> startStream(const std::string& uniqueID,
                                                    std::optional<VideoMode> mode,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    VideoStreamCallbacks callbacks) override;
};

// An audio buffer of `frames` interleaved float frames, all of `value`.
AudioBuffer makeAudioBuffer(int frames, const MediaTime& presentationTime, float value = 0,
                            AudioFormat format = AudioFormat{});

}  // namespace zelvo::test
