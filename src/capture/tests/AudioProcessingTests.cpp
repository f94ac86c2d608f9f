// The offline voice tools: noise reduction, equaliser, dynamics, widening, voice levels, the files
// they write, and waveform peaks.

#include "capture/AudioProcessingService.h"
#include "capture/AudioProcessingStages.h"
#include "capture/WaveformExtractor.h"
#include "platform/core/Error.h"
#include "platform/core/testing/LogCapture.h"

#include "AudioFixtures.h"
#include "FixtureMedia.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

constexpr int kRate = 48000;

double db(double ratio) { return 20 * std::log10(ratio); }

TEST(NoiseReduction, LeavesChannelsShorterThanOneFrameUnchanged) {
    PlanarAudio audio{test::noise(0.3, 2047, 3)};
    const PlanarAudio before = audio;
    applyNoiseReduction(audio, kRate);
    EXPECT_EQ(audio, before);
}

TEST(NoiseReduction, PassesASignalOverSilenceAtItsOwnLevel) {
    // Silent first half second: the noise profile is empty, so only the floor touches the spectrum.
    std::vector<float> x(kRate * 2, 0.0f);
    const std::vector<float> t = test::tone(1000, 0.3, kRate, kRate);
    std::copy(t.begin(), t.end(), x.begin() + kRate);
    PlanarAudio audio{x};
    applyNoiseReduction(audio, kRate);
    const double in = test::toneAmplitude(x.data() + kRate + 4096, 32768, 1000, kRate);
    const double out = test::toneAmplitude(audio[0].data() + kRate + 4096, 32768, 1000, kRate);
    EXPECT_NEAR(db(out / in), 0.0, 0.1);
    // The first sample has no window power and keeps its value.
    EXPECT_EQ(audio[0][0], x[0]);
}

TEST(NoiseReduction, RemovesSteadyNoiseAndKeepsTheVoice) {
    const std::int64_t frames = kRate * 3;
    std::vector<float> x = test::noise(0.05, frames, 7);
    const std::vector<float> clean = test::tone(700, 0.3, kRate, frames);
    std::vector<float> voiced = x;
    for (std::int64_t i = kRate; i < frames; ++i) voiced[i] += clean[i];
    PlanarAudio audio{voiced, x};  // two channels: voice over noise, noise alone
    applyNoiseReduction(audio, kRate);

    const std::int64_t from = kRate + 8192, count = kRate;
    std::vector<float> residual(count);
    for (std::int64_t i = 0; i < count; ++i) residual[i] = audio[0][from + i] - clean[from + i];
    const double noiseBefore = test::rms(x.data() + from, count);
    EXPECT_GT(db(noiseBefore / test::rms(residual.data(), count)), 6.0);
    EXPECT_GT(db(noiseBefore / test::rms(audio[1].data() + from, count)), 10.0);
    const double voiceAfter = test::toneAmplitude(audio[0].data() + from, count, 700, kRate);
    EXPECT_NEAR(db(voiceAfter / 0.3), 0.0, 1.0);
}

TEST(VoiceEqualizer, ShapesTheBands) {
    struct Case {
        double frequency;
        double minDB, maxDB;
    };
    const Case cases[] = {
        {30, -30, -12},  // below the high-pass
        {1000, -0.5, 0.5},
        {3000, 1.5, 2.5},  // the presence lift
        {18000, -30, -6},  // above the low-pass
    };
    for (const Case& c : cases) {
        PlanarAudio audio{test::tone(c.frequency, 0.1, kRate, kRate)};
        applyVoiceEqualizer(audio, kRate);
        const double gain =
            db(test::toneAmplitude(audio[0].data() + kRate / 2, kRate / 2, c.frequency, kRate) / 0.1);
        EXPECT_GE(gain, c.minDB) << c.frequency << " Hz";
        EXPECT_LE(gain, c.maxDB) << c.frequency << " Hz";
    }
    // A band beyond the Nyquist frequency is left out instead of turning unstable.
    PlanarAudio low{test::tone(1000, 0.1, 16000, 16000)};
    applyVoiceEqualizer(low, 16000);
    EXPECT_TRUE(std::isfinite(test::rms(low[0].data(), 16000)));
    EXPECT_NEAR(db(test::toneAmplitude(low[0].data() + 8000, 8000, 1000, 16000) / 0.1), 0.0, 0.5);
}

TEST(Dynamics, CompressesAboveTheThresholdAndAddsTheOverallGain) {
    struct Case {
        double amplitude;
        double expectedGainDB;
    };
    // -30 dBFS: below the threshold, only +3 dB. 0 dBFS: 15 dB over, squeezed 3:1 into 5 dB, +3 dB.
    const Case cases[] = {{0.0316, 3.0}, {1.0, -10.0 + 3.0}};
    for (const Case& c : cases) {
        PlanarAudio audio{test::tone(440, c.amplitude, kRate, kRate),
                          test::tone(440, c.amplitude, kRate, kRate)};
        applyDynamics(audio, kRate);
        for (const auto& channel : audio) {
            const double gain =
                db(test::toneAmplitude(channel.data() + kRate / 2, kRate / 2, 440, kRate) / c.amplitude);
            EXPECT_NEAR(gain, c.expectedGainDB, 1.0) << c.amplitude;
        }
    }
}

TEST(StereoWidening, DelaysAndLowersTheRightChannel) {
    const std::vector<float> x = test::noise(0.5, 2000, 11);
    const PlanarAudio out = widenToStereo(x, kRate);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], x);
    ASSERT_EQ(out[1].size(), x.size());
    for (std::size_t i = 0; i < 384; ++i) ASSERT_EQ(out[1][i], 0.0f) << i;
    for (std::size_t i = 384; i < x.size(); ++i) ASSERT_FLOAT_EQ(out[1][i], 0.92f * x[i - 384]) << i;
    EXPECT_EQ(widenToStereo(x, 44100)[1][352], 0.92f * x[0]);  // 8 ms at 44.1 kHz is 352 samples
}

TEST(VoiceLevels, MarksTwentyMillisecondWindowsByTheirPeak) {
    // Windows of 960 samples at 48 kHz; 2.5 windows.
    std::vector<float> x(2400, 0.0f);
    x[10] = 0.01f;          // exactly the threshold: not voice
    x[960 + 5] = -0.0101f;  // just above it, negative
    x[2399] = 0.5f;         // in the short last window
    const std::vector<VoiceLevel> levels = voiceLevels(x.data(), 2400, kRate, -40);
    const std::vector<VoiceLevel> expected{{0.0, false}, {0.02, true}, {0.04, true}};
    EXPECT_EQ(levels, expected);
    EXPECT_TRUE(voiceLevels(x.data(), 0, kRate, -40).empty());
    // A rate too low for a 20 ms window still ends: one sample per window.
    EXPECT_EQ(voiceLevels(x.data(), 5, 10, -40).size(), 5u);
}

class AudioProcessingFiles : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    fixture::TestFolder folder;
    AudioProcessingService service{folder.path()};
};

TEST_F(AudioProcessingFiles, ImprovedFileKeepsRateAndChannelsWithTheirBitRate) {
    struct Case {
        int channels;
        int sampleRate;
        std::int64_t bitRate;
    };
    for (const Case c : {Case{1, 48000, 96000}, Case{2, 44100, 192000}}) {
        const std::filesystem::path input = folder.file("voice" + std::to_string(c.channels) + ".wav");
        // Noise, so that the encoder spends the whole bit rate it was given.
        std::vector<std::vector<float>> channels;
        for (int k = 0; k < c.channels; ++k) channels.push_back(test::noise(0.3, c.sampleRate, 20 + k));
        test::writeFloatWav(input, c.sampleRate, channels);
        const auto before = fixture::readBytes(input);

        const std::filesystem::path output = test::await(service.improveAudio(input));
        EXPECT_EQ(output.parent_path(), folder.path());
        EXPECT_EQ(output.filename().string().rfind("improved_", 0), 0u);
        EXPECT_EQ(output.extension(), ".m4a");
        const test::AudioStreamInfo info = test::probeAudio(output);
        EXPECT_EQ(info.codec, "aac");
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_NEAR(double(info.bitRate), double(c.bitRate), c.bitRate * 0.25);
        EXPECT_NEAR(info.durationSeconds, 1.0, 0.05);
        EXPECT_EQ(fixture::readBytes(input), before);

        const std::filesystem::path again = test::await(service.improveAudio(input));
        EXPECT_NE(again, output);
    }
}

TEST_F(AudioProcessingFiles, StereoFileIsBuiltFromTheLeftChannel) {
    const std::filesystem::path input = folder.file("voice.wav");
    test::writeFloatWav(input, kRate, {test::tone(440, 0.4, kRate, kRate), std::vector<float>(kRate, 0.0f)});
    const std::filesystem::path output = test::await(service.applyStereoWidening(input));
    EXPECT_EQ(output.filename().string().rfind("stereo_", 0), 0u);
    const test::AudioStreamInfo info = test::probeAudio(output);
    EXPECT_EQ(info.channels, 2);
    EXPECT_NEAR(double(info.bitRate), 192000.0, 40000.0);

    // Both channels carry the tone, the right one 0.92 as loud.
    const PlanarSound sound = readPlanarSound(output);
    ASSERT_EQ(sound.channels.size(), 2u);
    const double left = test::toneAmplitude(sound.channels[0].data() + 8000, 24000, 440, kRate);
    const double right = test::toneAmplitude(sound.channels[1].data() + 8000, 24000, 440, kRate);
    EXPECT_NEAR(left, 0.4, 0.03);
    EXPECT_NEAR(right / left, 0.92, 0.02);
}

TEST_F(AudioProcessingFiles, MissingOrDamagedInputsThrowAndWriteNothing) {
    fixture::writeBytes(folder.file("damaged.m4a"), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    for (const char* name : {"missing.wav", "damaged.m4a"}) {
        EXPECT_THROW(test::await(service.improveAudio(folder.file(name))), Error) << name;
        EXPECT_THROW(test::await(service.applyStereoWidening(folder.file(name))), Error) << name;
        EXPECT_THROW(service.analyzeVoiceLevels(folder.file(name), -40), Error) << name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().extension() == ".m4a", entry.path().filename() == "damaged.m4a")
            << entry.path();
}

TEST_F(AudioProcessingFiles, VoiceLevelsOfAFileFollowItsFirstChannel) {
    const std::filesystem::path input = folder.file("half.wav");
    std::vector<float> left = test::tone(300, 0.5, kRate, kRate / 10);
    left.resize(kRate / 5, 0.0f);  // 100 ms of tone, 100 ms of silence
    test::writeFloatWav(input, kRate, {left, std::vector<float>(left.size(), 0.9f)});
    const std::vector<VoiceLevel> levels = service.analyzeVoiceLevels(input, -40);
    ASSERT_EQ(levels.size(), 10u);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        EXPECT_DOUBLE_EQ(levels[k].time, k * 0.02);
        EXPECT_EQ(levels[k].isVoice, k < 5) << k;
    }
}

class Waveforms : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    fixture::TestFolder folder;
};

TEST_F(Waveforms, BucketsTheRequestedStretch) {
    // 1000 frames at 8 kHz; frame k of the right channel holds (k % 100) / 100, the left is silent
    // but for a spike at frame 950, beyond the last full bucket of 300.
    std::vector<float> left(1000, 0.0f), right(1000);
    for (int k = 0; k < 1000; ++k) right[k] = static_cast<float>(k % 100) / 100;
    left[950] = 1.0f;
    const std::filesystem::path file = folder.file("ramp.wav");
    test::writeFloatWav(file, 8000, {left, right});

    const WaveformData whole = WaveformExtractor::extractSync(file, 300, 0, std::nullopt);
    ASSERT_EQ(whole.sampleCount, 300);
    ASSERT_EQ(whole.samples.size(), 300u);
    EXPECT_DOUBLE_EQ(whole.duration, 1000.0 / 8000);
    for (int i = 0; i < 300; ++i) {
        const float expected = *std::max_element(right.begin() + 3 * i, right.begin() + 3 * i + 3);
        ASSERT_FLOAT_EQ(whole.samples[i], expected) << i;
    }

    struct Case {
        const char* name;
        int target;
        double start;
        std::optional<double> duration;
        int count;
        double seconds;
        float firstPeak;
    };
    const Case cases[] = {
        {"fewer frames than wanted", 2000, 0, std::nullopt, 1000, 0.125, 0.0f},
        {"negative start reads from 0", 10, -3, std::nullopt, 10, 0.125, 0.99f},
        {"stretch", 5, 0.01, 0.005, 5, 0.005, 0.87f},              // frames 80..119, buckets of 8
        {"duration past the end", 4, 0.1, 10.0, 4, 0.025, 0.49f},  // frames 800..999
    };
    for (const Case& c : cases) {
        const WaveformData data = WaveformExtractor::extractSync(file, c.target, c.start, c.duration);
        EXPECT_EQ(data.sampleCount, c.count) << c.name;
        EXPECT_EQ(static_cast<int>(data.samples.size()), c.count) << c.name;
        EXPECT_DOUBLE_EQ(data.duration, c.seconds) << c.name;
        if (!data.samples.empty()) {
            EXPECT_FLOAT_EQ(data.samples[0], c.firstPeak) << c.name;
        }
    }
    // The silent left channel's spike shows once its bucket is read.
    EXPECT_FLOAT_EQ(WaveformExtractor::extractSync(file, 4, 0.1, 10.0).samples[3], 1.0f);
}

TEST_F(Waveforms, FailuresGiveTheEmptyValue) {
    const std::filesystem::path file = folder.file("short.wav");
    test::writeFloatWav(file, 8000, {std::vector<float>(100, 0.5f)});
    fixture::writeBytes(folder.file("damaged.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
    testing::LogCapture logs;
    EXPECT_EQ(WaveformExtractor::extractSync(file, 10, 1.0, std::nullopt),
              WaveformData::empty());                                                     // past the end
    EXPECT_EQ(WaveformExtractor::extractSync(file, 10, 0, -1.0), WaveformData::empty());  // negative duration
    EXPECT_EQ(WaveformExtractor::extractSync(folder.file("none.wav"), 10, 0, std::nullopt),
              WaveformData::empty());
    EXPECT_EQ(logs.lines().size(), 0u);
    EXPECT_EQ(WaveformExtractor::extractSync(folder.file("damaged.wav"), 10, 0, std::nullopt),
              WaveformData::empty());
    EXPECT_TRUE(logs.contains("[WaveformExtractor] Cannot open audio file: damaged.wav"));

    const WaveformData async = test::await(WaveformExtractor::extract(file, 4, 0, std::nullopt));
    EXPECT_EQ(async.sampleCount, 4);
    EXPECT_FLOAT_EQ(async.samples[3], 0.5f);
}

}  // namespace
}  // namespace zelvo
