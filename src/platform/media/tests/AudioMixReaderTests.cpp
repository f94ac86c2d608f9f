#include "platform/media/AudioMixReader.h"
#include "platform/media/MediaError.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo {
namespace {

MediaTime s(double seconds) { return MediaTime::fromSeconds(seconds, 600); }

struct Mixed {
    std::vector<float> samples;  // interleaved stereo
    std::vector<MediaTime> chunkTimes;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    // Root mean square of the left channel over [from, to) seconds.
    double rms(double from, double to) const {
        double sum = 0;
        const auto a = static_cast<std::int64_t>(from * 48000), b = static_cast<std::int64_t>(to * 48000);
        for (std::int64_t i = a; i < b; ++i) sum += samples[2 * i] * samples[2 * i];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    // Upward zero crossings a second over [from, to): the frequency of a sine.
    double frequency(double from, double to) const {
        int crossings = 0;
        const auto a = static_cast<std::int64_t>(from * 48000), b = static_cast<std::int64_t>(to * 48000);
        for (std::int64_t i = a + 1; i < b; ++i)
            if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0) ++crossings;
        return crossings / (to - from);
    }
};

Mixed readAll(AudioMixReader& reader) {
    Mixed mixed;
    EXPECT_TRUE(reader.startReading());
    while (auto chunk = reader.copyNextChunk()) {
        EXPECT_EQ(static_cast<std::int64_t>(chunk->samples.size()), chunk->frameCount * 2);
        mixed.chunkTimes.push_back(chunk->presentationTime);
        mixed.samples.insert(mixed.samples.end(), chunk->samples.begin(), chunk->samples.end());
    }
    return mixed;
}

constexpr double kSineRms = 0.5 / M_SQRT2;  // amplitude 0.5

class AudioMixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fixture::TestFolder();
        fixture::writeWav(folder_->file("tone48.wav"), 48000, 2, 3.0, 440, 0.5);
        fixture::writeWav(folder_->file("tone44.wav"), 44100, 1, 1.0, 440, 0.5);
        fixture::MovieSpec movie;
        movie.frameCount = 30;
        movie.audio = {{440, 0.5}};
        fixture::writeMovie(folder_->file("movie.mov"), movie);
    }
    static void TearDownTestSuite() { delete folder_; }

    AssetRef open(const char* name) { return Asset::open(folder_->file(name)); }

    static fixture::TestFolder* folder_;
    Composition composition;
};

fixture::TestFolder* AudioMixTest::folder_ = nullptr;

TEST(AudioMixInputParameters, VolumeOverTime) {
    AudioMixInputParameters p(3);
    EXPECT_FLOAT_EQ(p.volumeAt(5), 1);  // no ramps: unit gain
    p.setVolumeRamp(0.2f, 0.2f, {s(0), s(2)});
    p.setVolumeRamp(1.0f, 0.0f, {s(4), s(2)});
    p.setVolumeRamp(0.0f, 1.0f, {s(2), s(0.5)});
    const struct {
        double t;
        float volume;
    } cases[] = {{0, 0.2f}, {1.9, 0.2f}, {2.25, 0.5f}, {3, 1.0f}, {4.5, 0.75f}, {6, 0}, {60, 0}};
    for (const auto& c : cases) EXPECT_NEAR(p.volumeAt(c.t), c.volume, 1e-6) << c.t;
    AudioMixInputParameters before;
    before.setVolume(0.5f, s(1));
    EXPECT_FLOAT_EQ(before.volumeAt(0.5), 1);
    EXPECT_FLOAT_EQ(before.volumeAt(1), 0.5f);
}

TEST_F(AudioMixTest, PassesSoundThroughSampleExactly) {
    const AssetRef tone = open("tone48.wav");
    CompositionTrack* track = composition.addMutableTrack(MediaType::Audio);
    track->insertTimeRange({s(0.5), s(1)}, tone, 1, s(0));  // from half a second into the file
    AudioMixReader reader(composition, {track->trackID()}, {});
    const Mixed mixed = readAll(reader);
    EXPECT_EQ(reader.status(), ReaderStatus::Completed);
    ASSERT_EQ(mixed.frames(), 48000);
    EXPECT_EQ(mixed.chunkTimes.size(), 12u);  // 4096-frame chunks
    EXPECT_EQ(mixed.chunkTimes[1], MediaTime(4096, 48000));
    for (std::int64_t i = 0; i < 48000; i += 97) {
        const double expected =
            std::lround(0.5 * std::sin(2 * M_PI * 440 * (i + 24000) / 48000.0) * 32767) / 32768.0;
        ASSERT_NEAR(mixed.samples[2 * i], expected, 1e-6) << i;
        ASSERT_EQ(mixed.samples[2 * i + 1], mixed.samples[2 * i]);
    }
}

TEST_F(AudioMixTest, ResamplesToStereoAt48k) {
    const AssetRef tone = open("tone44.wav");
    CompositionTrack* track = composition.addMutableTrack(MediaType::Audio);
    track->insertTimeRange(tone->tracks()[0].timeRange, tone, 1, s(0));
    AudioMixReader reader(composition, {track->trackID()}, {});
    const Mixed mixed = readAll(reader);
    ASSERT_EQ(mixed.frames(), 48000);
    EXPECT_NEAR(mixed.frequency(0.1, 0.9), 440, 3);
    EXPECT_NEAR(mixed.rms(0.1, 0.9), kSineRms, 0.01);  // mono goes to both sides at full level
    EXPECT_EQ(mixed.samples[2 * 1000 + 1], mixed.samples[2 * 1000]);
}

TEST_F(AudioMixTest, SpeedChangeKeepsThePitch) {
    const AssetRef tone = open("tone48.wav");
    for (const double speed : {2.0, 0.5, 0.25}) {
        SCOPED_TRACE(speed);
        Composition c;
        CompositionTrack* track = c.addMutableTrack(MediaType::Audio);
        track->insertTimeRange({s(0), s(0.6 * speed)}, tone, 1, s(0));
        track->scaleTimeRange({s(0), s(0.6 * speed)}, s(0.6));
        AudioMixReader reader(c, {track->trackID()}, {});
        const Mixed mixed = readAll(reader);
        ASSERT_EQ(mixed.frames(), 28800);
        EXPECT_NEAR(mixed.frequency(0.1, 0.5), 440, 15);
        EXPECT_NEAR(mixed.rms(0.1, 0.5), kSineRms, 0.05);
    }
}

TEST_F(AudioMixTest, VolumeRampsGapsAndSums) {
    const AssetRef tone = open("tone48.wav");
    CompositionTrack* one = composition.addMutableTrack(MediaType::Audio);
    one->insertTimeRange({s(0), s(2)}, tone, 1, s(0));
    CompositionTrack* two = composition.addMutableTrack(MediaType::Audio);
    two->insertTimeRange({s(0), s(1)}, tone, 1, s(1));  // silent for the first second
    AudioMix mix;
    AudioMixInputParameters ramp(one->trackID());
    ramp.setVolumeRamp(1, 1, {s(0), s(0.5)});
    ramp.setVolumeRamp(1, 0, {s(0.5), s(0.5)});  // fades out, then stays silent
    mix.inputParameters.push_back(ramp);
    AudioMixReader reader(composition, {one->trackID(), two->trackID()}, mix);
    const Mixed mixed = readAll(reader);
    ASSERT_EQ(mixed.frames(), 96000);
    EXPECT_NEAR(mixed.rms(0.0, 0.5), kSineRms, 0.01);
    EXPECT_NEAR(mixed.rms(0.7, 0.8), kSineRms * 0.5, 0.03);  // halfway down the fade
    for (std::int64_t i = 48000 - 10; i < 48000; ++i) EXPECT_LT(std::abs(mixed.samples[2 * i]), 1e-3f);
    EXPECT_NEAR(mixed.rms(1.1, 1.9), kSineRms, 0.01);  // only the second track, at unit gain

    // Both tracks at full level over the same time sum to twice the amplitude.
    Composition both;
    both.addMutableTrack(MediaType::Audio)->insertTimeRange({s(0), s(1)}, tone, 1, s(0));
    both.addMutableTrack(MediaType::Audio)->insertTimeRange({s(0), s(1)}, tone, 1, s(0));
    AudioMixReader sum(both, {1, 2}, {});
    EXPECT_NEAR(readAll(sum).rms(0.1, 0.9), 2 * kSineRms, 0.01);
}

TEST_F(AudioMixTest, AacTrackOfAMovie) {
    const AssetRef movie = open("movie.mov");
    CompositionTrack* track = composition.addMutableTrack(MediaType::Audio);
    const AssetTrack source = movie->tracks(MediaType::Audio).at(0);
    track->insertTimeRange(source.timeRange, movie, source.trackID, s(0));
    AudioMixReader reader(composition, {track->trackID()}, {});
    const Mixed mixed = readAll(reader);
    EXPECT_NEAR(static_cast<double>(mixed.frames()), 48000, 1100);
    EXPECT_NEAR(mixed.frequency(0.1, 0.9), 440, 3);
    EXPECT_NEAR(mixed.rms(0.1, 0.9), kSineRms, 0.02);
}

TEST_F(AudioMixTest, ErrorsAndCancellation) {
    const AssetRef tone = open("tone48.wav");
    const AssetRef movie = open("movie.mov");
    composition.addMutableTrack(MediaType::Audio)->insertTimeRange({s(0), s(2)}, tone, 1, s(0));
    composition.addMutableTrack(MediaType::Video)->insertTimeRange({s(0), s(1)}, movie, 1, s(0));

    AudioMixReader wrongKind(composition, {2}, {});
    EXPECT_FALSE(wrongKind.startReading());
    EXPECT_EQ(wrongKind.status(), ReaderStatus::Failed);
    ASSERT_TRUE(wrongKind.error());

    AudioMixReader cancelled(composition, {1}, {});
    ASSERT_TRUE(cancelled.startReading());
    ASSERT_TRUE(cancelled.copyNextChunk());
    cancelled.cancelReading();
    EXPECT_FALSE(cancelled.copyNextChunk());
    EXPECT_EQ(cancelled.status(), ReaderStatus::Cancelled);

    fixture::TestFolder folder;
    fixture::writeWav(folder.file("gone.wav"), 48000, 2, 1.0);
    const AssetRef gone = Asset::open(folder.file("gone.wav"));
    std::filesystem::remove(folder.file("gone.wav"));
    Composition missing;
    missing.addMutableTrack(MediaType::Audio)->insertTimeRange({s(0), s(1)}, gone, 1, s(0));
    AudioMixReader failing(missing, {1}, {});
    EXPECT_TRUE(readAll(failing).samples.empty());
    EXPECT_EQ(failing.status(), ReaderStatus::Failed);
    ASSERT_TRUE(failing.error());
    EXPECT_EQ(failing.error()->code(), static_cast<int>(MediaErrorCode::FileNotFound));
}

}  // namespace
}  // namespace zelvo
