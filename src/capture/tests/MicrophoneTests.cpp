// The microphone service over scripted inputs: buffer peaks and channel reduction, discovery and
// permission, recording with pauses, the live tap and a vanishing input, and the level meter.

#include "capture/AtomicPauseFlag.h"
#include "capture/AudioService.h"
#include "capture/MicrophoneBuffers.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"

#include "AudioFixtures.h"
#include "DecodedMedia.h"
#include "FixtureMedia.h"

#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>

#include <cstring>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

AudioBuffer int16Buffer(std::vector<std::int16_t> samples, int channels) {
    AudioBuffer buffer;
    buffer.format = AudioFormat{48000, channels, AudioFormat::Sample::Int16};
    buffer.frameCount = static_cast<int>(samples.size()) / channels;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples.size() * 2);
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    buffer.data = bytes;
    return buffer;
}

AudioBuffer floatBuffer(const std::vector<float>& samples, int channels, MediaTime time = MediaTime::zero()) {
    AudioBuffer buffer;
    buffer.format = AudioFormat{48000, channels, AudioFormat::Sample::Float32};
    buffer.frameCount = static_cast<int>(samples.size()) / channels;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples.size() * 4);
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    buffer.data = bytes;
    buffer.presentationTime = time;
    buffer.duration = MediaTime(buffer.frameCount, 48000);
    return buffer;
}

TEST(MicrophoneBuffers, PeakLevelTable) {
    struct Case {
        const char* name;
        AudioBuffer buffer;
        float peak;
    };
    AudioBuffer empty = floatBuffer({}, 2);
    AudioBuffer noData;
    const Case cases[] = {
        {"float above full scale", floatBuffer({0.2f, -1.5f}, 2), 1.0f},
        {"float", floatBuffer({0.25f, -0.5f, 0.125f, 0.0f}, 2), 0.5f},
        {"16-bit most negative", int16Buffer({-32768, 0}, 2), 32767.0f / 32768.0f},
        {"16-bit", int16Buffer({16384, -100}, 2), 0.5f},
        {"no samples", empty, 0.0f},
        {"no data", noData, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(peakLevel(c.buffer), c.peak) << c.name;
}

TEST(MicrophoneBuffers, DownmixKeepsTheFirstChannelsOfEveryFrame) {
    const AudioBuffer four = floatBuffer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 4, MediaTime(480, 48000));
    const std::optional<AudioBuffer> two = downmixBuffer(four, 4, 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->frameCount, 3);
    EXPECT_EQ(two->format.channels, 2);
    ASSERT_EQ(two->data->size(), 3u * 8u);
    EXPECT_EQ(std::vector<float>(two->floats(), two->floats() + 6), (std::vector<float>{1, 2, 5, 6, 9, 10}));
    EXPECT_EQ(two->presentationTime, four.presentationTime);
    EXPECT_EQ(two->duration, four.duration);

    EXPECT_FALSE(downmixBuffer(four, 2, 4));  // a target larger than the source
    AudioBuffer shortData = four;
    shortData.frameCount = 4;  // more frames than the bytes hold
    EXPECT_FALSE(downmixBuffer(shortData, 4, 2));
    EXPECT_FALSE(downmixBuffer(floatBuffer({}, 4), 4, 2));
}

AudioSource source(std::string name, bool monitor = false, int channels = 2) {
    AudioSource s;
    s.name = std::move(name);
    s.description = "Mic " + s.name;
    s.isMonitor = monitor;
    s.nativeFormat = AudioFormat{48000, channels, AudioFormat::Sample::Float32};
    return s;
}

class Microphone : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        capture->inputs = {source("usb"), source("builtin"), source("out.monitor", true)};
        capture->defaultSource = "builtin";
        AudioServiceOptions options;
        options.delay = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            delays.push_back(d);
            co_return;
        };
        options.diagnosticsFolder = folder.path();
        service = std::make_unique<AudioService>(capture, options);
    }

    void drainMain() { QCoreApplication::processEvents(); }

    std::shared_ptr<test::FakeAudioStream> lastStream() { return capture->streams.back(); }

    fixture::TestFolder folder;
    std::shared_ptr<test::FakeAudioCapture> capture = std::make_shared<test::FakeAudioCapture>();
    std::vector<std::chrono::milliseconds> delays;
    std::unique_ptr<AudioService> service;
};

TEST_F(Microphone, DiscoveryListsInputsAndSelectsTheDefaultOnlyWhenNothingIsChosen) {
    testing::LogCapture logs;
    service->discoverInputs(false);
    ASSERT_EQ(service->availableInputs().size(), 2u);  // the monitor is no microphone
    EXPECT_FALSE(service->selectedInput());
    service->discoverInputs(true);
    ASSERT_TRUE(service->selectedInput());
    EXPECT_EQ(service->selectedInput()->name, "builtin");
    EXPECT_TRUE(logs.contains("[AudioService] Auto-selected: Mic builtin"));
    EXPECT_TRUE(logs.contains("[AudioService]   - Mic usb (usb)"));

    // An unplugged selection stays selected.
    capture->inputs = {source("usb")};
    capture->defaultSource = "usb";
    service->discoverInputs(true);
    EXPECT_EQ(service->selectedInput()->name, "builtin");

    // No default input: nothing is selected and nothing logged.
    service->setSelectedInput(std::nullopt);
    capture->defaultSource.reset();
    logs.clear();
    service->discoverInputs(true);
    EXPECT_FALSE(service->selectedInput());
    EXPECT_FALSE(logs.contains("Auto-selected"));
}

TEST_F(Microphone, PermissionAndDiscoveryRetryOnceOnlyWhenAuthorisedAndEmpty) {
    capture->inputs.clear();
    test::await(service->requestPermissionAndDiscover());
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{500ms}));

    delays.clear();
    capture->access = CapturePermission::Denied;
    capture->inputs = {source("usb")};
    test::await(service->requestPermissionAndDiscover());
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(service->availableInputs().size(), 1u);

    int opened = 0;
    AudioServiceOptions options;
    options.openPrivacySettings = [&] { ++opened; };
    AudioService refused(capture, options);
    EXPECT_FALSE(test::await(refused.ensureMicPermission()));
    EXPECT_EQ(opened, 1);
    capture->access = CapturePermission::Authorized;
    EXPECT_TRUE(test::await(refused.ensureMicPermission()));
    EXPECT_EQ(opened, 1);
}

TEST_F(Microphone, StartWithoutAMicrophoneThrowsAndStaysIdle) {
    try {
        test::await(service->startRecording(folder.file("audio.m4a")));
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "No audio input selected.");
    }
    EXPECT_TRUE(capture->streams.empty());
    EXPECT_FALSE(service->isRecording());
}

TEST_F(Microphone, RecordsWithPausesCutOutAndTapsTheCapturedTimes) {
    service->discoverInputs(true);
    auto flag = std::make_shared<AtomicPauseFlag>();
    service->setPauseFlag(flag);
    std::vector<MediaTime> tapped;
    service->setLiveAudioTap([&](const AudioBuffer& buffer) { tapped.push_back(buffer.presentationTime); });
    const std::filesystem::path url = folder.file("audio_1.m4a");
    test::await(service->startRecording(url));
    EXPECT_TRUE(service->isRecording());
    EXPECT_TRUE(delays.empty());  // no meter ran
    auto stream = lastStream();
    EXPECT_EQ(stream->request().sourceName, "builtin");
    EXPECT_EQ(stream->request().format, (AudioFormat{48000, 2, AudioFormat::Sample::Float32}));

    // 0.1 s buffers from host time 10 s: five, a pause of 1 s, five more.
    const auto deliver = [&](int index) {
        const std::vector<float> samples = test::tone(440, 0.5, 48000, 4800);
        std::vector<float> interleaved;
        for (float v : samples) interleaved.insert(interleaved.end(), {v, v});
        stream->deliver(floatBuffer(interleaved, 2, MediaTime(10 * 48000 + index * 4800, 48000)));
    };
    for (int i = 0; i < 5; ++i) deliver(i);
    flag->markPaused(MediaTime(105, 10));
    for (int i = 5; i < 10; ++i) deliver(i);  // while paused: dropped
    flag->markResume(MediaTime(115, 10));
    for (int i = 15; i < 20; ++i) deliver(i);
    drainMain();
    EXPECT_GT(service->audioLevel(), 0.4f);
    ASSERT_EQ(tapped.size(), 10u);
    EXPECT_EQ(tapped[5], MediaTime(10 * 48000 + 15 * 4800, 48000));  // as captured, not shifted
    EXPECT_GT(service->firstSampleHostTime(), 0);

    const std::optional<std::filesystem::path> file = test::await(service->stopRecording());
    ASSERT_TRUE(file);
    EXPECT_FALSE(service->isRecording());
    const decoded::Media media = decoded::decode(*file);
    EXPECT_EQ(media.audioChannels, 2);
    EXPECT_NEAR(media.audio.size() / 2 / 48000.0, 1.0, 0.05);  // the ten unpaused buffers, no gap
    EXPECT_NEAR(test::probeAudio(*file).bitRate, 128000, 40000);
    EXPECT_FALSE(test::await(service->stopRecording()));
}

TEST_F(Microphone, ChannelsOfTheFirstBufferDecideTheFile) {
    struct Case {
        int channels;
        int fileChannels;
        std::int64_t bitRate;
    };
    for (const Case c : {Case{4, 2, 128000}, Case{1, 1, 64000}}) {
        service->setSelectedInput(source("usb"));
        testing::LogCapture logs;
        const std::filesystem::path url = folder.file("audio_" + std::to_string(c.channels) + ".m4a");
        test::await(service->startRecording(url));
        auto stream = lastStream();
        for (int i = 0; i < 10; ++i) {
            std::vector<float> frames;
            const std::vector<float> noise = test::noise(0.3, 4800, i + 1);
            for (float v : noise) {
                // Channel 0 carries the sound, channel 1 a quarter of it, the rest silence.
                for (int k = 0; k < c.channels; ++k) frames.push_back(k == 0 ? v : k == 1 ? v / 4 : 0.0f);
            }
            stream->deliver(floatBuffer(frames, c.channels, MediaTime(i * 4800, 48000)));
        }
        const auto file = test::await(service->stopRecording());
        ASSERT_TRUE(file);
        const test::AudioStreamInfo info = test::probeAudio(*file);
        EXPECT_EQ(info.channels, c.fileChannels);
        EXPECT_NEAR(double(info.bitRate), double(c.bitRate), c.bitRate * 0.3);
        const bool warned = logs.contains("[AudioService] ⚠️ Will downmix 4ch → 2ch on each sample");
        EXPECT_EQ(warned, c.channels == 4);
        if (c.channels == 4) {
            const decoded::Media media = decoded::decode(*file);
            const std::vector<float> right = [&] {
                std::vector<float> r;
                for (std::size_t i = 1; i < media.audio.size(); i += 2) r.push_back(media.audio[i]);
                return r;
            }();
            std::vector<float> left;
            for (std::size_t i = 0; i < media.audio.size(); i += 2) left.push_back(media.audio[i]);
            const double ratio = test::rms(right.data(), right.size()) / test::rms(left.data(), left.size());
            EXPECT_NEAR(ratio, 0.25, 0.05);
        }
    }
}

TEST_F(Microphone, AStartOverARunningRecordingFinishesItFirst) {
    service->discoverInputs(true);
    const std::filesystem::path first = folder.file("audio_first.m4a");
    test::await(service->startRecording(first));
    lastStream()->deliver(floatBuffer(std::vector<float>(9600, 0.25f), 2));
    auto firstStream = lastStream();
    test::await(service->startRecording(folder.file("audio_second.m4a")));
    EXPECT_TRUE(firstStream->isStopped());
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{300ms}));
    EXPECT_GT(std::filesystem::file_size(first), 0u);
    EXPECT_EQ(capture->streams.size(), 2u);
    EXPECT_FALSE(test::await(service->stopRecording()));
}

TEST_F(Microphone, StopWithoutBuffersGivesNoFile) {
    service->discoverInputs(true);
    testing::LogCapture logs;
    test::await(service->startRecording(folder.file("audio_none.m4a")));
    EXPECT_FALSE(test::await(service->stopRecording()));
    EXPECT_TRUE(logs.contains("exists=0 (0 bytes, 0 samples written)"));
}

TEST_F(Microphone, AVanishedInputIsReportedAndTheFileStillFinished) {
    service->discoverInputs(true);
    int lost = 0;
    QObject::connect(service.get(), &AudioService::inputLost, [&] { ++lost; });
    test::await(service->startRecording(folder.file("audio_lost.m4a")));
    auto stream = lastStream();
    for (int i = 0; i < 5; ++i)
        stream->deliver(floatBuffer(std::vector<float>(9600, 0.25f), 2, MediaTime(i * 4800, 48000)));
    stream->endWithError(captureError(CaptureErrorCode::AudioStreamFailed, "unplugged"));
    drainMain();
    EXPECT_EQ(lost, 1);
    ASSERT_TRUE(service->streamError());
    EXPECT_EQ(service->streamError()->code(), static_cast<int>(CaptureErrorCode::AudioStreamFailed));
    const auto file = test::await(service->stopRecording());
    ASSERT_TRUE(file);
    EXPECT_NEAR(decoded::decode(*file).audio.size() / 2 / 48000.0, 0.5, 0.05);
}

TEST_F(Microphone, MeterRunsOnceStopsLateBuildsAndGivesWayToARecording) {
    testing::LogCapture logs;
    service->startLevelMonitoring();
    EXPECT_TRUE(logs.contains("[AudioService] startLevelMonitoring: no device selected"));
    service->discoverInputs(true);

    service->startLevelMonitoring();
    service->startLevelMonitoring();  // already starting: nothing more
    QCoreApplication::processEvents();
    // The builder's install hop reaches the main thread.
    while (!service->isLevelMonitoring()) QCoreApplication::processEvents();
    ASSERT_EQ(capture->streams.size(), 1u);
    auto meter = lastStream();
    EXPECT_FALSE(meter->request().format);  // the input's own format
    meter->deliver(floatBuffer({0.3f, -0.6f}, 2));
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(service->audioLevel(), 0.6f);

    // A recording stops the meter and waits for the device.
    test::await(service->startRecording(folder.file("audio_meter.m4a")));
    EXPECT_TRUE(meter->isStopped());
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{500ms}));
    test::await(service->stopRecording());

    // A stop while the meter is still being built leaves no meter running.
    const std::size_t before = capture->streams.size();
    service->startLevelMonitoring();
    service->stopLevelMonitoring();
    while (capture->streams.size() == before) QCoreApplication::processEvents();
    // The install hop finds the meter unwanted and stops it.
    while (!lastStream()->isStopped()) QCoreApplication::processEvents();
    EXPECT_FALSE(service->isLevelMonitoring());
    EXPECT_FLOAT_EQ(service->audioLevel(), 0.0f);

    // An input that is gone leaves the meter off.
    service->setSelectedInput(source("gone"));
    logs.clear();
    service->startLevelMonitoring();
    while (!logs.contains("Monitor: no PulseAudio source for UID=gone")) QCoreApplication::processEvents();
    // Not stuck in "starting": once the failure's hop has run, a new start begins.
    logs.clear();
    while (!logs.contains("startLevelMonitoring: device=Mic gone")) {
        service->startLevelMonitoring();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace zelvo
