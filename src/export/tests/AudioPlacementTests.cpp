#include "export/AudioPlacement.h"
#include "export/tests/ClipFixtures.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

MediaTime secs(double s) { return MediaTime::fromSeconds(s); }

Clip clip(double start, double duration, double trimIn = 0, double speed = 1, bool disabled = false) {
    return makeClip(Uuid{}, start, duration, trimIn, speed, disabled);
}

Track trackOf(std::vector<Clip> clips) {
    Track track;
    track.type = Track::TrackType::voiceAudio;
    track.clips = std::move(clips);
    return track;
}

const MediaTimeRange kLongSource{MediaTime::zero(), MediaTime::fromSeconds(60)};

TEST(AudioPlacementTest, TrackWithoutClipsPlaysFromZero) {
    const auto placed = audioPlacement(trackOf({}), kLongSource, secs(30));
    ASSERT_EQ(placed.clips.size(), 1U);
    EXPECT_EQ(placed.clips[0].insertion, (ClipInsertion{{secs(0), secs(30)}, secs(0), std::nullopt}));
    EXPECT_TRUE(audioPlacement(trackOf({}), {MediaTime::zero(), MediaTime::zero()}, secs(30)).clips.empty());
}

TEST(AudioPlacementTest, OneActiveClipKeepsItsPlace) {
    // Only the middle clip is active: the muted stretches around it stay silent.
    const auto placed = audioPlacement(
        trackOf({clip(0, 5, 0, 1, true), clip(5, 4, 2), clip(9, 5, 0, 1, true)}), kLongSource, secs(30));
    ASSERT_EQ(placed.clips.size(), 1U);
    EXPECT_EQ(placed.clips[0].insertion, (ClipInsertion{{secs(2), secs(4)}, secs(5), std::nullopt}));
    EXPECT_FALSE(placed.clips[0].ownTrack);
    EXPECT_TRUE(placed.clips[0].ramps.empty());
}

TEST(AudioPlacementTest, AllClipsDisabledIsFullyMuted) {
    const auto placed =
        audioPlacement(trackOf({clip(0, 5, 0, 1, true), clip(5, 0.001)}), kLongSource, secs(30));
    EXPECT_TRUE(placed.fullyMuted);
    EXPECT_TRUE(placed.clips.empty());
}

TEST(AudioPlacementTest, JoinsGetTailAndFades) {
    struct Case {
        const char* name;
        double secondStart;
        bool joined;
    };
    for (const Case& c : {Case{"abutting", 10, true}, Case{"gap of 0.01", 10.01, true},
                          Case{"overlap of 0.01", 9.99, true}, Case{"gap of 0.03", 10.03, false}}) {
        const auto placed =
            audioPlacement(trackOf({clip(c.secondStart, 10), clip(0, 10)}), kLongSource, secs(30));
        ASSERT_EQ(placed.clips.size(), 2U) << c.name;
        const auto& first = placed.clips[0];
        const auto& second = placed.clips[1];
        EXPECT_FALSE(first.ownTrack);
        EXPECT_TRUE(second.ownTrack);
        EXPECT_EQ(second.insertion.at, secs(c.secondStart)) << c.name;
        if (c.joined) {
            EXPECT_EQ(first.insertion.source.duration, MediaTime(6030, 600)) << c.name;
            EXPECT_EQ(first.ramps, (std::vector<JoinRamp>{{10, 10.05, 1, 0}})) << c.name;
            ASSERT_EQ(second.ramps.size(), 1U) << c.name;
            EXPECT_DOUBLE_EQ(second.ramps[0].start, c.secondStart);
            EXPECT_DOUBLE_EQ(second.ramps[0].end, c.secondStart + 0.012);
            EXPECT_EQ(second.ramps[0].from, 0);
        } else {
            EXPECT_EQ(first.insertion.source.duration, secs(10)) << c.name;
            EXPECT_TRUE(first.ramps.empty());
            EXPECT_TRUE(second.ramps.empty());
        }
    }
}

TEST(AudioPlacementTest, SpeedAndTrimInClipByClip) {
    const auto placed = audioPlacement(trackOf({clip(0, 10, 0, 2), clip(20, 5, 70)}), kLongSource, secs(30));
    ASSERT_EQ(placed.clips.size(), 1U);  // the second starts past the end of its file
    EXPECT_EQ(placed.clips[0].insertion, (ClipInsertion{{secs(0), secs(20)}, secs(0), secs(10)}));
}

TEST(AudioMixTest, EnvelopeWithJoinsAndEndFade) {
    const MediaTime end = secs(20);
    const MediaTime fade = fadeStart(end, true);
    EXPECT_EQ(fade, secs(18.5));
    const RampTable ramps{{1, {{10, 10.05, 1, 0}}}, {2, {{10, 10.012, 0, 1}, {19, 19.05, 1, 0}}}};
    const AudioMix mix = buildAudioMix({1, 2, 3}, {{1, 0.8F}, {2, 0.8F}}, ramps, fade, end);
    ASSERT_EQ(mix.inputParameters.size(), 3U);
    const auto& first = mix.inputParameters[0];
    EXPECT_FLOAT_EQ(first.volumeAt(5), 0.8F);
    EXPECT_NEAR(first.volumeAt(10.025), 0.4F, 1e-3);
    EXPECT_FLOAT_EQ(first.volumeAt(15), 0.8F);
    EXPECT_NEAR(first.volumeAt(19.25), 0.4F, 1e-3);
    EXPECT_NEAR(first.volumeAt(19.999), 0.0F, 1e-3);
    const auto& second = mix.inputParameters[1];
    EXPECT_NEAR(second.volumeAt(10.006), 0.4F, 0.02);
    EXPECT_FLOAT_EQ(second.volumeAt(18), 0.8F);  // the join fade after the end fade's start is left out
    EXPECT_NEAR(second.volumeAt(19.25), 0.4F, 1e-3);
    const auto& unlisted = mix.inputParameters[2];
    EXPECT_FLOAT_EQ(unlisted.volumeAt(10), 1.0F);
    EXPECT_NEAR(unlisted.volumeAt(19.25), 0.5F, 1e-3);
}

TEST(AudioMixTest, FadeStartCases) {
    EXPECT_EQ(fadeStart(secs(1), true), secs(0));
    EXPECT_EQ(fadeStart(secs(20), false), secs(20));
    const AudioMix noFade = buildAudioMix({4}, {{4, 0.5F}}, {}, fadeStart(secs(20), false), secs(20));
    EXPECT_FLOAT_EQ(noFade.inputParameters[0].volumeAt(19.99), 0.5F);
    const AudioMix short1 = buildAudioMix({4}, {}, {}, fadeStart(secs(1), true), secs(1));
    EXPECT_NEAR(short1.inputParameters[0].volumeAt(0.5), 0.5F, 1e-3);
}

TEST(AudioMixTest, JoinFadeCrossingTheEndFadeStopsThere) {
    const AudioMix mix = buildAudioMix({1}, {}, {{1, {{18.4, 18.6, 1, 0}}}}, secs(18.5), secs(20));
    const auto& ramps = mix.inputParameters[0].volumeRamps();
    ASSERT_EQ(ramps.size(), 3U);
    EXPECT_EQ(ramps[1].timeRange.end(), secs(18.5));
}

TEST(AudioMixTest, MusicLevelAppliesAlsoWhenMusicIsTheOnlySound) {
    AudioMix mix = buildAudioMix({7}, {}, {}, secs(18.5), secs(20));
    applyMusicLevel(mix, 7, 0.3F, secs(18.5), secs(20));
    ASSERT_EQ(mix.inputParameters.size(), 1U);
    EXPECT_FLOAT_EQ(mix.inputParameters[0].volumeAt(1), 0.3F);
    EXPECT_NEAR(mix.inputParameters[0].volumeAt(19.25), 0.15F, 1e-3);
    EXPECT_EQ(mix.inputParameters[0].volumeRamps().size(), 2U);
}

TEST(AudioMixTest, TrackVolume) {
    Track track;
    track.volume = 0.7;
    EXPECT_FLOAT_EQ(trackVolume(track), 0.7F);
    track.isMuted = true;
    EXPECT_EQ(trackVolume(track), 0.0F);
}

}  // namespace
}  // namespace zelvo
