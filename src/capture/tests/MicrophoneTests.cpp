// The microphone service over scripted inputs: buffer peaks and channel reduction, discovery and
// permission, recording with pauses, the live tap and a vanishing input, and the level meter.

#include "capture/AtomicPauseFlag.h"
#include "capture/AudioService.h"
#include "capture/MicrophoneBuffers.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualClock.h"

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

// 0.2 s of mono sound whose samples count up from `first`, stamped at `at` seconds.
AudioBuffer countingBuffer(double at, float first = 0) {
    std::vector<float> samples(9600);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = first + static_cast<float>(i);
    return floatBuffer(samples, 1, MediaTime::fromSeconds(at, 1'000'000'000));
}

TEST(MicrophoneBuffers, KeptPartsAreCutAtTheSampleByTheirStamps) {
    // Started at 10 s, paused from 10.5 to 11.5 s, stopped at 12 s; 4800 samples are 0.1 s.
    AtomicPauseFlag flag;
    flag.awaitStart();
    flag.markStarted(MediaTime(10, 1));
    flag.markPaused(MediaTime(105, 10));
    flag.markResume(MediaTime(115, 10));
    flag.markStopped(MediaTime(12, 1));
    struct Part {
        int firstSample;  // of the buffer
        int frames;
        double at;  // in the file
    };
    struct Case {
        const char* name;
        double stamp;
        std::vector<Part> parts;
    };
    const Case cases[] = {
        {"before the start", 9.7, {}},
        {"across the start", 9.9, {{4800, 4800, 10.0}}},
        {"untouched", 10.1, {{0, 9600, 10.1}}},
        {"into the pause", 10.4, {{0, 4800, 10.4}}},
        {"inside the pause", 10.9, {}},
        {"out of the pause", 11.4, {{4800, 4800, 10.5}}},
        {"just before the pause", 10.45, {{0, 2400, 10.45}}},
        {"across the stop", 11.9, {{0, 4800, 10.9}}},
        {"after the stop", 12.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioBuffer buffer = countingBuffer(c.stamp);
        const std::vector<AudioBuffer> parts = keptParts(buffer, flag);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].floats()[0], static_cast<float>(c.parts[i].firstSample));
            EXPECT_EQ(parts[i].frameCount, c.parts[i].frames);
            EXPECT_EQ(parts[i].data->size(), static_cast<std::size_t>(parts[i].frameCount) * 4);
            EXPECT_NEAR(parts[i].presentationTime.seconds(), c.parts[i].at, 1e-6);
        }
    }
    // A buffer that spans a whole pause keeps both sides, back to back in the file.
    AudioBuffer wide = floatBuffer(std::vector<float>(72000, 1.0f), 1, MediaTime::fromSeconds(10.4, 1000));
    const std::vector<AudioBuffer> sides = keptParts(wide, flag);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].frameCount, 4800);
    EXPECT_NEAR(sides[1].presentationTime.seconds(), 10.5, 1e-6);
    EXPECT_EQ(sides[1].frameCount, 19200);
    // Untouched by any mark, the buffer shares its data.
    const AudioBuffer untouched = countingBuffer(10.1);
    EXPECT_EQ(keptParts(untouched, flag).front().data, untouched.data);
}

TEST(MicrophoneBuffers, TheHoldWaitsUntilTheClockHasPassedABuffer) {
    AtomicPauseFlag flag;
    flag.markStarted(MediaTime(10, 1));
    SoundHold hold;
    // Stamped ahead of the clock: held, since a pause may still fall inside.
    EXPECT_TRUE(hold.take(countingBuffer(10.0), flag, MediaTime::fromSeconds(10.1, 1000)).empty());
    EXPECT_TRUE(hold.take(countingBuffer(10.2, 9600), flag, MediaTime::fromSeconds(10.1, 1000)).empty());
    flag.markPaused(MediaTime::fromSeconds(10.3, 1000));
    // The clock passes the first buffer only.
    std::vector<AudioBuffer> out = hold.take(countingBuffer(10.4, 19200), flag, MediaTime::fromSeconds(10.3, 1000));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].frameCount, 9600);
    flag.markResume(MediaTime::fromSeconds(10.5, 1000));
    flag.markStopped(MediaTime::fromSeconds(10.55, 1000));
    // At the stop the rest comes out cut: 0.1 s before the pause, 0.05 s after it.
    out = hold.drain(flag);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].frameCount, 4800);
    EXPECT_EQ(out[0].floats()[0], 9600.0f);
    EXPECT_EQ(out[1].frameCount, 2400);
    EXPECT_EQ(out[1].floats()[0], 19200.0f + 4800);
    EXPECT_NEAR(out[1].presentationTime.seconds(), 10.3, 1e-6);
    EXPECT_TRUE(hold.drain(flag).empty());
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

TEST_F(Microphone, RecordsWithPausesCutOutAndTapsWhatTheFileHolds) {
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
    EXPECT_EQ(tapped[5], MediaTime(10 * 48000 + 5 * 4800, 48000));  // the pause taken out, as in the file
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

TEST_F(Microphone, SoundHandedOverAheadOfTheClockIsCutByItsStampsAtThePauseAndTheStop) {
    testing::ManualClock clock(10);
    AudioServiceOptions options;
    options.clock = &clock;
    AudioService bursts(capture, options);
    bursts.discoverInputs(true);
    auto flag = std::make_shared<AtomicPauseFlag>();
    flag->awaitStart();
    bursts.setPauseFlag(flag);
    const std::filesystem::path url = folder.file("audio_burst.m4a");
    test::await(bursts.startRecording(url));
    auto stream = lastStream();
    // The take started at 9.8 s, before the input's first sound.
    flag->markStarted(MediaTime(98, 10));
    // The input hands over 2 s at once, stamped from 10 s on, while the clock is at 10.1 s.
    clock.set(10'100ms);
    std::vector<float> burst;
    for (float v : test::tone(440, 0.5, 48000, 96000)) burst.insert(burst.end(), {v, v});
    stream->deliver(floatBuffer(burst, 2, MediaTime(10, 1)));
    // The user pauses at 11 s and resumes at 11.5 s; the stop comes at 11.8 s.
    clock.set(11s);
    flag->markPaused(clock.now());
    clock.set(11'500ms);
    flag->markResume(clock.now());
    clock.set(11'800ms);
    flag->markStopped(clock.now());
    const std::optional<std::filesystem::path> file = test::await(bursts.stopRecording());
    ASSERT_TRUE(file);
    // Silence from the start, 1 s of sound before the pause and 0.3 s after it; nothing of the
    // sound stamped after the stop.
    const decoded::Media media = decoded::decode(*file);
    EXPECT_NEAR(media.audio.size() / 2 / 48000.0, 1.5, 1.0 / 30);
    ASSERT_GT(media.audio.size(), 48000u * 2);
    const auto peakBetween = [&](double from, double to) {
        float peak = 0;
        for (auto i = std::size_t(from * 48000) * 2; i < std::size_t(to * 48000) * 2; ++i)
            peak = std::max(peak, std::abs(media.audio[i]));
        return peak;
    };
    EXPECT_LT(peakBetween(0, 0.15), 0.02f);
    EXPECT_GT(peakBetween(0.4, 0.6), 0.3f);
    ASSERT_TRUE(bursts.recordedStartTime());
    EXPECT_EQ(*bursts.recordedStartTime(), MediaTime(98, 10));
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
