// Audio capture against the test sound server: a null output ("zelvo_null") whose monitor is the
// default input, and outputs of a test's own where it listens for a sound it played.

#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/CaptureError.h"
#include "platform/core/Clock.h"
#include "platform/core/SerialQueue.h"

#include "FrameCollector.h"
#include "IntegrationEnvironment.h"
#include "PulseTestAudio.h"

#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace zelvo {
namespace {

using test::Collector;
using test::LoadedModule;
using test::TonePlayer;

constexpr int kRate = 48000;

// The share of a signal's energy at one frequency (Goertzel), 0 to 1.
double energyShareAt(const std::vector<float>& samples, double frequency) {
    const double w = 2 * std::numbers::pi * frequency / kRate;
    double s1 = 0, s2 = 0, total = 0;
    for (float x : samples) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += static_cast<double>(x) * x;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return total > 0 ? 2 * power / (static_cast<double>(samples.size()) * total) : 0;
}

class AudioCapturePulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_ENV("PULSE_SERVER");
        capture_ = makeAudioCapturePulse();
    }

    std::unique_ptr<AudioCapture> capture_;
    std::shared_ptr<SerialQueue> queue_ = std::make_shared<SerialQueue>("audio.test");
};

TEST_F(AudioCapturePulseTest, ListsTheNullOutputsMonitorAsDefaultInputAndSystemAudio) {
    EXPECT_EQ(capture_->accessStatus(), CapturePermission::Authorized);
    const auto sources = capture_->sources();
    const auto it = std::find_if(sources.begin(), sources.end(),
                                 [](const AudioSource& s) { return s.name == "zelvo_null.monitor"; });
    ASSERT_NE(it, sources.end());
    EXPECT_TRUE(it->isMonitor);
    EXPECT_EQ(it->monitoredSink, "zelvo_null");
    EXPECT_EQ(it->nativeFormat, (AudioFormat{48000, 2, AudioFormat::Sample::Int16}));
    EXPECT_EQ(capture_->defaultSourceName(), "zelvo_null.monitor");
    EXPECT_EQ(capture_->systemAudioSourceName(), "zelvo_null.monitor");
}

TEST_F(AudioCapturePulseTest, SystemAudioCarriesThePlayedToneOnTheHostClock) {
    // An output of this test's own: sounds other tests play into the default output would otherwise
    // mix in and be heard before the tone.
    const std::string output = "zelvo_tone_" + std::to_string(getpid());
    LoadedModule sink("module-null-sink rate=48000 channels=2 sink_name=" + output);
    ASSERT_TRUE(sink.isLoaded());
    Collector<AudioBuffer> buffers;
    auto stream = capture_->startStream(output + ".monitor", AudioFormat{}, queue_,
                                        {[&](const AudioBuffer& b) { buffers.add(b); }, nullptr});
    ASSERT_TRUE(buffers.waitFor(5));
    const MediaTime toneStart = hostTime();
    TonePlayer tone(output.c_str(), 1000);
    ASSERT_TRUE(tone.isPlaying());
    // Well over half a second of sound, at about 10 ms a buffer.
    ASSERT_TRUE(buffers.waitFor(buffers.items().size() + 70));
    stream->stop();

    const auto all = buffers.items();
    std::vector<float> samples;
    std::optional<MediaTime> firstSound;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const AudioBuffer& b = all[i];
        ASSERT_EQ(b.format, AudioFormat{});
        EXPECT_EQ(b.duration, MediaTime(b.frameCount, kRate));
        if (firstSound && i > 0) {
            // While sound plays, consecutive buffers follow each other without gaps or overlaps.
            const MediaTime expected = all[i - 1].presentationTime + all[i - 1].duration;
            EXPECT_LT(std::abs((b.presentationTime - expected).seconds()), 0.002) << i;
        }
        for (int f = 0; f < b.frameCount; ++f) {
            const float x = b.floats()[2 * f];
            if (!firstSound && std::fabs(x) > 0.1f) firstSound = b.presentationTime + MediaTime(f, kRate);
            samples.push_back(x);
        }
    }
    // The tone is stamped when it was played, not a buffer's latency earlier or later. The server's
    // latency estimate wanders by a fraction of a millisecond, and on a machine loaded by a whole
    // test run beside other work by up to about 4 ms: still well under the 10 ms of a buffer.
    ASSERT_TRUE(firstSound.has_value());
    EXPECT_GT(*firstSound, toneStart - MediaTime(5, 1000));
    EXPECT_LT(*firstSound, toneStart + MediaTime(1, 4));

    samples.erase(samples.begin(), samples.end() - kRate / 4);
    const float peak = *std::max_element(samples.begin(), samples.end(),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_GT(std::fabs(peak), 0.3f);
    EXPECT_GT(energyShareAt(samples, 1000), 0.5);
}

TEST_F(AudioCapturePulseTest, NativeFormatIsTheInputsOwn) {
    Collector<AudioBuffer> buffers;
    auto stream = capture_->startStream("zelvo_null.monitor", std::nullopt, queue_,
                                        {[&](const AudioBuffer& b) { buffers.add(b); }, nullptr});
    ASSERT_TRUE(buffers.waitFor(2));
    stream->stop();
    const AudioBuffer first = buffers.items().front();
    EXPECT_EQ(first.format, (AudioFormat{48000, 2, AudioFormat::Sample::Int16}));
    EXPECT_EQ(first.data->size(), static_cast<std::size_t>(first.frameCount) * 4);
}

TEST_F(AudioCapturePulseTest, UnknownInputIsRefusedAndAVanishingOneEndsTheStream) {
    try {
        capture_->startStream("zelvo_no_such_input", AudioFormat{}, queue_, {});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), static_cast<int>(CaptureErrorCode::AudioSourceNotFound));
    }

    const std::string sink = "zelvo_vanish_" + std::to_string(getpid());
    LoadedModule output("module-null-sink sink_name=" + sink);
    ASSERT_TRUE(output.isLoaded());

    Collector<AudioBuffer> buffers;
    auto stream = capture_->startStream(
        sink + ".monitor", AudioFormat{}, queue_,
        {[&](const AudioBuffer& b) { buffers.add(b); }, [&](const Error& e) { buffers.fail(e); }});
    ASSERT_TRUE(buffers.waitFor(1));
    ASSERT_TRUE(output.unload());
    ASSERT_TRUE(buffers.waitForFailure());
    EXPECT_EQ(buffers.failure()->code(), static_cast<int>(CaptureErrorCode::AudioSourceNotFound));
    stream->stop();
}

TEST_F(AudioCapturePulseTest, MicrophoneIsAnInputWhoseSoundArrivesGapless) {
    // A microphone stand-in: an input fed from an output of its own that plays a 440 Hz tone.
    const std::string suffix = std::to_string(getpid());
    LoadedModule speaker("module-null-sink rate=48000 sink_name=zelvo_speaker_" + suffix);
    ASSERT_TRUE(speaker.isLoaded());
    const std::string name = "zelvo_microphone_" + suffix;
    LoadedModule microphone("module-virtual-source source_name=" + name + " master=zelvo_speaker_" + suffix +
                            ".monitor");
    ASSERT_TRUE(microphone.isLoaded());
    const auto sources = capture_->sources();
    const auto it =
        std::find_if(sources.begin(), sources.end(), [&](const AudioSource& s) { return s.name == name; });
    ASSERT_NE(it, sources.end());
    EXPECT_FALSE(it->isMonitor);
    TonePlayer tone(("zelvo_speaker_" + suffix).c_str(), 440);
    ASSERT_TRUE(tone.isPlaying());

    Collector<AudioBuffer> buffers;
    auto stream = capture_->startStream(name, AudioFormat{}, queue_,
                                        {[&](const AudioBuffer& b) { buffers.add(b); }, nullptr});
    ASSERT_TRUE(buffers.waitFor(60));
    stream->stop();
    const auto all = buffers.items();
    std::vector<float> samples;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && !samples.empty() && std::fabs(samples.back()) > 0) {
            const MediaTime expected = all[i - 1].presentationTime + all[i - 1].duration;
            EXPECT_LT(std::abs((all[i].presentationTime - expected).seconds()), 0.002) << i;
        }
        for (int f = 0; f < all[i].frameCount; ++f) samples.push_back(all[i].floats()[2 * f + 1]);
    }
    samples.erase(samples.begin(), samples.end() - kRate / 4);
    EXPECT_GT(energyShareAt(samples, 440), 0.5);
}

}  // namespace
}  // namespace zelvo
