// A tone played through the PulseAudio output into a null output of the test's own, heard back from
// its monitor (the shared default output carries other tests' sounds).

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputPulse.h"

#include "platform/capture/tests/PulseTestAudio.h"
#include "platform/media/tests/FixtureMedia.h"
#include "IntegrationEnvironment.h"

#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

namespace zelvo {
namespace {

constexpr int kRate = kOutputRate;

// Cycles per second, from the rising zero crossings.
double cyclesPerSecond(const std::vector<float>& samples) {
    int rising = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) rising += samples[i - 1] < 0 && samples[i] >= 0;
    return rising * static_cast<double>(kRate) / static_cast<double>(samples.size());
}

TEST(AudioOutputPulseTest, AToneReachesTheNullOutput) {
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    fixture::TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), kRate, 2, 2.0, 440, 0.5);

    const std::string output = "zelvo_output_" + std::to_string(getpid());
    test::LoadedModule sink("module-null-sink rate=48000 channels=2 sink_name=" + output);
    ASSERT_TRUE(sink.isLoaded());

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    int error = 0;
    pa_simple* monitor = pa_simple_new(nullptr, "zelvo-test", PA_STREAM_RECORD, (output + ".monitor").c_str(),
                                       "monitor", &spec, nullptr, nullptr, &error);
    ASSERT_NE(monitor, nullptr) << pa_strerror(error);

    AudioEngine engine(std::make_unique<AudioOutputPulse>(std::string(), output));
    auto player = engine.makeAudioPlayer(folder.file("tone.wav"));
    ASSERT_TRUE(player->playAtTime(player->deviceCurrentTime() + 0.05));

    // A second of what the null output played, read as it arrives.
    std::vector<float> heard(kRate);
    const bool read = pa_simple_read(monitor, heard.data(), heard.size() * sizeof(float), &error) >= 0;
    pa_simple_free(monitor);
    ASSERT_TRUE(read) << pa_strerror(error);

    EXPECT_GT(engine.deviceCurrentTime(), 0.2) << "the device clock runs";
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GT(player->currentTime(), 0.2);
    const std::vector<float> tail(heard.begin() + kRate / 2, heard.end());
    double energy = 0;
    for (float x : tail) energy += static_cast<double>(x) * x;
    const double rms = std::sqrt(energy / static_cast<double>(tail.size()));
    EXPECT_GT(rms, 0.05);
    EXPECT_NEAR(cyclesPerSecond(tail), 440, 10);
}

}  // namespace
}  // namespace zelvo
