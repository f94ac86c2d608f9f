#include "IntegrationEnvironment.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
using SimpleStream = std::unique_ptr<pa_simple, decltype(&pa_simple_free)>;

SimpleStream openStream(pa_stream_direction_t direction, const char* device, int* error) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = kRate / 50 * sizeof(float);  // 20 ms reads
    return {pa_simple_new(nullptr, "zelvo-tests", direction, device, "harness", &spec, nullptr, &attr, error),
            &pa_simple_free};
}

// Plays a 440 Hz tone into the null sink while recording the sink's monitor.
TEST(SoundHarness, ToneIntoNullSinkIsHeardOnItsMonitor) {
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    int error = 0;
    SimpleStream recorder = openStream(PA_STREAM_RECORD, "zelvo_null.monitor", &error);
    ASSERT_TRUE(recorder) << pa_strerror(error);
    SimpleStream player = openStream(PA_STREAM_PLAYBACK, "zelvo_null", &error);
    ASSERT_TRUE(player) << pa_strerror(error);

    std::atomic<bool> stop{false};
    std::thread playback([&] {
        std::vector<float> chunk(kRate / 50);
        long n = 0;
        int playError = 0;
        for (int i = 0; i < 200 && !stop; ++i) {  // at most 4 s
            for (float& s : chunk) s = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * n++ / kRate));
            if (pa_simple_write(player.get(), chunk.data(), chunk.size() * sizeof(float), &playError) < 0)
                break;
        }
    });

    double loudest = 0;
    std::vector<float> chunk(kRate / 50);
    for (int i = 0; i < 150 && loudest < 0.2; ++i) {  // at most 3 s of reads
        ASSERT_EQ(pa_simple_read(recorder.get(), chunk.data(), chunk.size() * sizeof(float), &error), 0)
            << pa_strerror(error);
        double sum = 0;
        for (float s : chunk) sum += static_cast<double>(s) * s;
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(chunk.size())));
    }
    stop = true;
    playback.join();
    EXPECT_GT(loudest, 0.2);  // a 0.5 sine has an RMS of about 0.35
}

}  // namespace
