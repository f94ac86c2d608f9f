// Players on the capture output: the test pulls frames and compares them with the file's own
// samples, so starts, pauses, seeks, fades and loops are checked to the sample.

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "platform/audio/testing/CaptureAudioOutput.h"
#include "platform/core/Error.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/media/AudioFileReader.h"

#include "platform/media/tests/FixtureMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

using testing::CaptureAudioOutput;

constexpr int kRate = kOutputRate;

std::int64_t frameOf(double seconds) { return std::llround(seconds * kRate); }

class AudioPlayerTest : public ::testing::Test {
protected:
    AudioPlayerTest() {
        auto output = std::make_unique<CaptureAudioOutput>();
        capture = output.get();
        engine = std::make_unique<AudioEngine>(std::move(output));
    }

    // A stereo sine WAV and its samples as the reader gives them.
    std::filesystem::path tone(const std::string& name, double seconds, double frequency,
                               double amplitude = 0.5) {
        const auto path = folder.file(name);
        fixture::writeWav(path, kRate, 2, seconds, frequency, amplitude);
        return path;
    }
    static std::vector<float> samplesOf(const std::filesystem::path& path) {
        return AudioFileReader::readAll(path).samples;
    }
    // Interleaved sample `i` of `samples`, 0 outside it.
    static float at(const std::vector<float>& samples, std::int64_t i) {
        return i >= 0 && i < static_cast<std::int64_t>(samples.size()) ? samples[static_cast<std::size_t>(i)]
                                                                       : 0.0f;
    }

    fixture::TestFolder folder;
    CaptureAudioOutput* capture = nullptr;
    std::unique_ptr<AudioEngine> engine;
};

// The index of the first frame whose left sample differs from `expected` beyond `tolerance`, or -1.
std::int64_t firstMismatch(const std::vector<float>& got, const std::vector<float>& expected,
                           float tolerance = 1e-6f) {
    for (std::size_t i = 0; i < got.size(); ++i) {
        const float want = i < expected.size() ? expected[i] : 0.0f;
        if (std::abs(got[i] - want) > tolerance) return static_cast<std::int64_t>(i / 2);
    }
    return -1;
}

TEST_F(AudioPlayerTest, PlayersScheduledTogetherStartOnTheSameSample) {
    const auto a = samplesOf(tone("a.wav", 0.5, 440, 0.3));
    const auto b = samplesOf(tone("b.wav", 0.5, 660, 0.3));
    struct Case {
        const char* name;
        double lead;       // the start time, ahead of the device clock at scheduling (negative: past)
        std::int64_t gap;  // frames pulled between scheduling the first and the second player
    };
    const Case cases[] = {
        {"ahead", 0.0503, 0},
        {"second scheduled a piece later", 0.0503, 480},
        {"start already past", -0.0102, 0},
        {"past, second a piece later", -0.0102, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = engine->makeAudioPlayer(folder.file("a.wav"));
        auto second = engine->makeAudioPlayer(folder.file("b.wav"));
        capture->pull(4800);
        const std::int64_t origin = capture->pulledFrames();
        const double start = first->deviceCurrentTime() + c.lead;
        const std::int64_t startFrame = frameOf(start);
        ASSERT_TRUE(first->playAtTime(start));
        std::vector<float> got = capture->pull(c.gap);
        ASSERT_TRUE(second->playAtTime(start));
        EXPECT_TRUE(first->isPlaying() && second->isPlaying());
        const auto rest = capture->pull(9600);
        got.insert(got.end(), rest.begin(), rest.end());

        // From the second player's scheduling on, the output is both sounds from the same start.
        // Each sound from the same start frame; a start already past counts from when it was given.
        std::vector<float> expected(got.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::int64_t offset = static_cast<std::int64_t>(i) - (startFrame - origin) * 2;
            const bool secondSounds = c.lead > 0 || static_cast<std::int64_t>(i / 2) >= c.gap;
            expected[i] = at(a, offset) + (secondSounds ? at(b, offset) : 0.0f);
        }
        EXPECT_EQ(firstMismatch(got, expected), -1);
    }
}

TEST_F(AudioPlayerTest, PauseKeepsThePlaceAndPlayContinuesFromIt) {
    const auto source = samplesOf(tone("t.wav", 0.5, 440));
    auto player = engine->makeAudioPlayer(folder.file("t.wav"));
    player->play();
    auto got = capture->pull(1000);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    const auto paused = capture->pull(700);
    EXPECT_EQ(firstMismatch(paused, {}), -1) << "silent while paused";
    EXPECT_DOUBLE_EQ(player->currentTime(), 1000.0 / kRate);
    player->play();
    const auto resumed = capture->pull(1500);
    got.insert(got.end(), resumed.begin(), resumed.end());
    EXPECT_EQ(firstMismatch(got, {source.begin(), source.begin() + 2 * 2500}), -1);
    EXPECT_DOUBLE_EQ(player->currentTime(), 2500.0 / kRate);
}

TEST_F(AudioPlayerTest, SeekMovesThePlaceWhetherStoppedOrPlaying) {
    const auto source = samplesOf(tone("t.wav", 1.0, 440));
    auto player = engine->makeAudioPlayer(folder.file("t.wav"));
    EXPECT_NEAR(player->duration(), 1.0, 1e-9);

    player->setCurrentTime(0.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    player->play();
    auto got = capture->pull(600);
    EXPECT_EQ(firstMismatch(got, {source.begin() + 2 * 24000, source.begin() + 2 * 24600}), -1);

    player->setCurrentTime(0.25);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.25) << "before the mixer has caught up";
    got = capture->pull(600);
    EXPECT_EQ(firstMismatch(got, {source.begin() + 2 * 12000, source.begin() + 2 * 12600}), -1);

    player->setCurrentTime(-3);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0);
    player->setCurrentTime(7);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    capture->pull(480);
    EXPECT_FALSE(player->isPlaying()) << "a place at the end has nothing left to play";
}

TEST_F(AudioPlayerTest, FadesAreStraightRampsOverTheirDuration) {
    const auto source = samplesOf(tone("t.wav", 0.5, 440));
    auto player = engine->makeAudioPlayer(folder.file("t.wav"));
    player->setVolume(0);
    player->setVolume(1, 0.04);
    EXPECT_FLOAT_EQ(player->volume(), 1);
    player->play();
    const auto in = capture->pull(4000);
    const std::int64_t fade = frameOf(0.04);
    std::vector<float> expected(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto frame = static_cast<std::int64_t>(i / 2);
        const double gain = frame < fade ? static_cast<double>(frame + 1) / static_cast<double>(fade) : 1.0;
        expected[i] = static_cast<float>(source[i] * gain);
    }
    EXPECT_EQ(firstMismatch(in, expected, 1e-4f), -1);

    // A fade down starts from where the gain stands and ends at its target.
    player->setVolume(0.25f, 0.01);
    const auto down = capture->pull(1000);
    const std::int64_t fadeDown = frameOf(0.01);
    for (std::int64_t f = 0; f < 1000; f += 97) {
        const double gain =
            f < fadeDown ? 1.0 - 0.75 * static_cast<double>(f + 1) / static_cast<double>(fadeDown) : 0.25;
        EXPECT_NEAR(down[2 * f], source[2 * (4000 + f)] * gain, 1e-4) << "frame " << f;
    }
    // Paused, the ramp waits for the sound.
    player->setVolume(1, 0.01);
    player->pause();
    capture->pull(2000);
    player->play();
    const auto resumed = capture->pull(2);
    EXPECT_NEAR(resumed[0], source[2 * 5000] * (0.25 + 0.75 / static_cast<double>(fadeDown)), 1e-4);
}

// The strongest frequency between 100 Hz and 2 kHz, in 5 Hz steps (a plain DFT of the left channel).
double dominantFrequency(const std::vector<float>& interleaved, std::int64_t from, std::int64_t frames) {
    double best = 0, bestPower = -1;
    for (double f = 100; f <= 2000; f += 5) {
        double re = 0, im = 0;
        for (std::int64_t n = 0; n < frames; ++n) {
            const double x = interleaved[static_cast<std::size_t>(2 * (from + n))];
            const double w = 2 * std::numbers::pi * f * static_cast<double>(n) / kRate;
            re += x * std::cos(w);
            im -= x * std::sin(w);
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

std::int64_t soundingFrames(const std::vector<float>& interleaved) {
    for (std::int64_t f = static_cast<std::int64_t>(interleaved.size() / 2) - 1; f >= 0; --f)
        if (std::abs(interleaved[static_cast<std::size_t>(2 * f)]) > 1e-3f) return f + 1;
    return 0;
}

TEST_F(AudioPlayerTest, RateChangesDurationButKeepsPitch) {
    tone("t.wav", 1.0, 440);
    const struct {
        float rate;
        double seconds;
    } cases[] = {{2.0f, 0.5}, {0.5f, 2.0}, {3.0f, 1.0 / 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto player = engine->makeAudioPlayer(folder.file("t.wav"));
        player->setRate(c.rate);
        EXPECT_FLOAT_EQ(player->rate(), c.rate);
        player->setEnableRate(true);
        player->play();
        const auto out = capture->pull(frameOf(c.seconds + 0.3));
        EXPECT_NEAR(static_cast<double>(soundingFrames(out)) / kRate, c.seconds, 0.03);
        EXPECT_NEAR(dominantFrequency(out, frameOf(c.seconds / 4), 4800), 440, 10);
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(AudioPlayerTest, RateWithoutRateControlPlaysAsRecorded) {
    const auto source = samplesOf(tone("t.wav", 0.2, 440));
    auto player = engine->makeAudioPlayer(folder.file("t.wav"));
    player->setRate(2);
    player->play();
    EXPECT_EQ(firstMismatch(capture->pull(2000), {source.begin(), source.begin() + 4000}), -1);
}

TEST_F(AudioPlayerTest, LoopsWrapExactlyAtTheWindow) {
    const auto source = samplesOf(tone("t.wav", 0.1, 300));
    const std::int64_t length = static_cast<std::int64_t>(source.size() / 2);
    {
        SCOPED_TRACE("whole file, one repeat, then the end");
        auto player = engine->makeAudioPlayer(folder.file("t.wav"));
        player->setNumberOfLoops(1);
        EXPECT_EQ(player->numberOfLoops(), 1);
        player->play();
        const auto got = capture->pull(3 * length);
        std::vector<float> expected(source);
        expected.insert(expected.end(), source.begin(), source.end());
        EXPECT_EQ(firstMismatch(got, expected), -1);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_NEAR(player->currentTime(), player->duration(), 1e-9);
    }
    {
        SCOPED_TRACE("window without end, entered from before it");
        auto player = engine->makeAudioPlayer(folder.file("t.wav"));
        player->setNumberOfLoops(-1);
        player->setLoopRange(0.025, 0.075);
        player->setCurrentTime(0.0125);
        player->play();
        const auto got = capture->pull(frameOf(0.0625 + 0.05 * 5));
        std::vector<float> expected(source.begin() + 2 * frameOf(0.0125),
                                    source.begin() + 2 * frameOf(0.075));
        for (int pass = 0; pass < 5; ++pass)
            expected.insert(expected.end(), source.begin() + 2 * frameOf(0.025),
                            source.begin() + 2 * frameOf(0.075));
        EXPECT_EQ(firstMismatch(got, expected), -1);
        EXPECT_TRUE(player->isPlaying());
        EXPECT_NEAR(player->currentTime(), 0.075 - 1.0 / kRate, 2.0 / kRate);
    }
}

TEST_F(AudioPlayerTest, UnreadableFilesThrowErrors) {
    fixture::writeBytes(folder.file("noise.wav"), std::vector<std::uint8_t>(4000, 0x5a));
    fixture::writeBytes(folder.file("empty.m4a"), {});
    auto header = fixture::readBytes(tone("cut.wav", 0.5, 440));
    header.resize(30);
    fixture::writeBytes(folder.file("cut.wav"), header);
    for (const char* name : {"missing.wav", "noise.wav", "empty.m4a", "cut.wav", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(engine->makeAudioPlayer(folder.file(name)), Error);
    }
}

TEST_F(AudioPlayerTest, ADroppedPlayerFallsSilent) {
    tone("t.wav", 0.5, 440);
    auto player = engine->makeAudioPlayer(folder.file("t.wav"));
    player->play();
    capture->pull(500);
    player.reset();
    EXPECT_EQ(firstMismatch(capture->pull(1000), {}), -1);
}

TEST(AudioOutputNullTest, PlayersAdvanceWithTheClock) {
    fixture::TestFolder folder;
    fixture::writeWav(folder.file("t.wav"), kRate, 2, 1.0, 440);
    zelvo::testing::ManualClock clock(100);
    auto output = std::make_unique<AudioOutputNull>(clock, AudioOutputNull::Pacing::Manual);
    AudioOutputNull* null = output.get();
    AudioEngine engine(std::move(output));
    auto player = engine.makeAudioPlayer(folder.file("t.wav"));
    player->playAtTime(engine.deviceCurrentTime() + 0.05);
    clock.advance(std::chrono::milliseconds(550));
    null->renderDue();
    EXPECT_NEAR(engine.deviceCurrentTime(), 0.55, 1e-4);
    EXPECT_NEAR(player->currentTime(), 0.5, 1e-4);
    clock.advance(std::chrono::seconds(1));
    null->renderDue();
    EXPECT_FALSE(player->isPlaying());
}

}  // namespace
}  // namespace zelvo
