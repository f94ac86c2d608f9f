#include <gtest/gtest.h>

#include "platform/core/testing/ManualTimerSource.h"
#include "state/testing/FakeAudioPlayer.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using testing::FakeAudioPlayer;

Clip clipAt(double start, double duration, double trimIn = 0, double speed = 1, bool disabled = false) {
    Clip clip;
    clip.startTime = start;
    clip.duration = duration;
    clip.trimIn = trimIn;
    clip.speed = speed;
    clip.isDisabled = disabled;
    return clip;
}

struct PlaybackFixture : testing::StateFixture {
    zelvo::testing::ManualClock clock;
    zelvo::testing::ManualTimerSource timers{clock};
    testing::FakeAudioPlayerFactory players;
    std::unique_ptr<EditorState> editor;

    PlaybackFixture() {
        editor = std::make_unique<EditorState>(preferences(), EditorServices{&clock, &timers, &players});
        editor->setSuppressPreferencePersistence(true);
    }

    // An audio track whose file exists; returns its file.
    std::filesystem::path addAudioTrack(std::vector<Clip> clips,
                                        Track::TrackType type = Track::TrackType::voiceAudio,
                                        std::string name = "Mic") {
        const auto file = resources / (name + ".m4a");
        addResource(file.filename());
        Track track;
        track.name = name;
        track.type = type;
        track.clips = std::move(clips);
        track.sourceURL = file;
        auto tracks = editor->timeline().tracks();
        tracks.push_back(track);
        editor->timeline().setTracks(tracks);
        return file;
    }
    const Track& track(std::size_t i) const { return editor->timeline().tracks().at(i); }
    void ticks(int n) { timers.advance(n * 33'333'333ns); }
};

TEST(Playback, ClockMovesThePlayheadAndStopsAtTheEnd) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(1);
    const auto mic = f.addAudioTrack({clipAt(0, 1)});
    f.editor->playback().buildAudioPlayers();
    FakeAudioPlayer* player = f.players.player(mic);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->enableRate());

    f.editor->playback().play();
    ASSERT_EQ(player->startTimes, (std::vector<double>{f.players.deviceTime + 0.05}));
    f.editor->playback().play();  // already playing: nothing changes
    EXPECT_EQ(player->startTimes.size(), 1u);

    f.ticks(15);
    EXPECT_NEAR(f.editor->playhead(), 0.5, 1e-6);
    EXPECT_TRUE(f.editor->playback().isPlaying());
    f.ticks(20);
    EXPECT_EQ(f.editor->playhead(), 1);
    EXPECT_FALSE(f.editor->playback().isPlaying());
    EXPECT_FALSE(f.editor->playback().isPlaybackTimerRunning());
    EXPECT_EQ(player->stops, 1);

    f.editor->playback().play();  // from the end: starts again at 0
    EXPECT_EQ(f.editor->playhead(), 0);
    f.editor->playback().pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(f.timers.activeCount(), 0u);
}

TEST(Playback, SourceTimeOfATrack) {
    struct Case {
        const char* name;
        std::vector<Clip> clips;
        double t;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"inside a clip, with speed", {clipAt(2, 4, 10, 2)}, 3, 12},
        {"within the tolerance before", {clipAt(2, 4, 10), clipAt(8, 1)}, 1.995, 10},
        {"within the tolerance after", {clipAt(2, 4, 10), clipAt(8, 1)}, 6.005, 14},
        {"overlap: later start wins", {clipAt(0, 10, 0), clipAt(4, 2, 50)}, 5, 51},
        {"disabled clip ignored", {clipAt(0, 10, 0), clipAt(4, 2, 50, 1, true)}, 5, 5},
        {"gap between clips", {clipAt(0, 5), clipAt(8, 2, 20)}, 6.5, std::nullopt},
        {"single clip, after its end", {clipAt(0, 5, 1)}, 7, 8},
        {"no enabled clips", {clipAt(0, 5, 1, 1, true)}, 7, 7},
    };
    for (const auto& c : cases) {
        PlaybackFixture f;
        f.addAudioTrack(c.clips);
        EXPECT_EQ(f.editor->playback().sourceTime(f.track(0).id, c.t), c.expected) << c.name;
    }
    PlaybackFixture f;
    EXPECT_EQ(f.editor->playback().sourceTime(Uuid::random(), 3), 3);
}

TEST(Playback, PlayersFollowTheirClipsAcrossGaps) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(10);
    const auto mic = f.addAudioTrack({clipAt(0, 5), clipAt(8, 2, 20)});
    f.editor->playback().buildAudioPlayers();
    FakeAudioPlayer* player = f.players.player(mic);
    f.editor->playback().play();
    f.ticks(1);
    EXPECT_EQ(player->lastFade, 0.04);  // first tick after play fades in
    f.ticks(2);
    EXPECT_EQ(player->volume(), 1);

    f.editor->playback().seek(6);
    f.ticks(1);
    EXPECT_EQ(player->volume(), 0);  // in the gap: silent, still running
    EXPECT_TRUE(player->isPlaying());

    f.editor->playback().seek(7.99);
    f.ticks(1);  // now 8.02: the second clip
    EXPECT_NEAR(player->positions.back(), 20.0 + (f.editor->playhead() - 8), 1e-9);
    EXPECT_EQ(player->volume(), 1);
    EXPECT_EQ(player->lastFade, 0.04);
}

TEST(Playback, ALoneClipIsSilentOutsideItsSpan) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(10);
    const auto mic = f.addAudioTrack({clipAt(2, 3)});
    f.editor->playback().buildAudioPlayers();
    f.editor->playback().seek(6);
    f.editor->playback().play();
    f.ticks(1);
    EXPECT_EQ(f.players.player(mic)->volume(), 0);
}

TEST(Playback, SeekClampsAndRepositionsEveryPlayer) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(10);
    const auto mic = f.addAudioTrack({clipAt(0, 10, 3)});
    const auto system =
        f.addAudioTrack({clipAt(0, 5), clipAt(6, 4, 30)}, Track::TrackType::systemAudio, "System");
    f.editor->playback().buildAudioPlayers();
    f.editor->playback().seek(-4);
    EXPECT_EQ(f.editor->playhead(), 0);
    f.editor->playback().seek(99);
    EXPECT_EQ(f.editor->playhead(), 10);
    f.editor->playback().seek(5.5);
    EXPECT_EQ(f.players.player(mic)->currentTime(), 8.5);
    EXPECT_EQ(f.players.player(system)->currentTime(), 5.5);  // in a gap: the playhead itself

    // Both players start on the same device time.
    f.editor->playback().play();
    EXPECT_EQ(f.players.player(mic)->startTimes, f.players.player(system)->startTimes);
}

TEST(Playback, MuteSoloAndTheMicrophoneSwitch) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(10);
    const auto mic = f.addAudioTrack({clipAt(0, 10)});
    const auto system = f.addAudioTrack({clipAt(0, 10)}, Track::TrackType::systemAudio, "System");
    auto tracks = f.editor->timeline().tracks();
    tracks[1].isSolo = true;
    tracks[1].volume = 0.5;
    f.editor->timeline().setTracks(tracks);
    f.editor->playback().buildAudioPlayers();
    f.editor->playback().syncAudioPlayerStates();
    EXPECT_EQ(f.players.player(mic)->volume(), 0);
    EXPECT_EQ(f.players.player(system)->volume(), 0.5f);

    tracks[1].isSolo = false;
    f.editor->timeline().setTracks(tracks);
    auto audio = f.editor->audioSettings();
    audio.muteMicrophone = true;
    f.editor->setAudioSettings(audio);
    f.editor->playback().syncAudioPlayerStates();
    EXPECT_EQ(f.players.player(mic)->volume(), 0);
    EXPECT_EQ(f.players.player(system)->volume(), 0.5f);
}

TEST(Playback, RebuildingWhilePlayingRepositionsTheNewPlayers) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(10);
    const auto mic = f.addAudioTrack({clipAt(0, 10, 1)});
    f.editor->playback().buildAudioPlayers();
    f.editor->playback().seek(4);
    f.editor->playback().play();
    f.ticks(3);
    f.editor->playback().buildAudioPlayers();
    FakeAudioPlayer* fresh = f.players.player(mic);
    f.ticks(1);
    ASSERT_FALSE(fresh->positions.empty());
    EXPECT_NEAR(fresh->positions.back(), 1 + f.editor->playhead(), 1e-9);
    EXPECT_TRUE(fresh->isPlaying());
}

TEST(Playback, TracksWithoutAReadableFileGetNoPlayer) {
    PlaybackFixture f;
    const auto broken = f.addAudioTrack({clipAt(0, 1)}, Track::TrackType::systemAudio, "Broken");
    f.players.undecodable.insert(broken);
    Track missing;
    missing.type = Track::TrackType::backgroundAudio;
    missing.sourceURL = f.resources / "gone.m4a";
    Track folder;
    folder.type = Track::TrackType::backgroundAudio;
    folder.sourceURL = f.resources;
    auto tracks = f.editor->timeline().tracks();
    tracks.push_back(missing);
    tracks.push_back(folder);
    f.editor->timeline().setTracks(tracks);
    const auto mic = f.addAudioTrack({clipAt(0, 1)});
    f.editor->playback().buildAudioPlayers();
    EXPECT_EQ(f.editor->playback().audioPlayers().size(), 1u);
    EXPECT_EQ(f.editor->playback().originalMicURL(), mic);

    f.editor->pushUndo();
    f.editor->playback().stopAllAudio();
    EXPECT_TRUE(f.editor->playback().audioPlayers().empty());
    EXPECT_FALSE(f.editor->canUndo());
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(Playback, TicksApplyTheViewKeyframes) {
    PlaybackFixture f;
    f.editor->timeline().setDuration(2);
    VideoLayer layer;
    f.editor->setLayers({layer});
    auto from = testing::keyframe(0, "a");
    from.layerStates[layer.id].position = {0, 0};
    auto to = testing::keyframe(1, "b");
    to.layerStates[layer.id].position = {1, 0};
    to.easing = ViewKeyframe::ViewEasing::linear;
    f.editor->setViewKeyframes({from, to});
    f.editor->playback().play();
    f.ticks(15);
    EXPECT_NEAR(f.editor->layers()[0].position.x, 0.5, 1e-6);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(Playback, MusicLoopsItsTrimWindowAndKeepsProjectTrims) {
    PlaybackFixture f;
    f.players.fileDuration = 70;
    f.editor->timeline().setDuration(200);
    f.addResource("music.m4a");
    const auto music = f.resources / "music.m4a";
    f.editor->setBackgroundMusicURL(music);
    f.editor->setBackgroundMusicTrimStart(5);  // as a project stores them
    f.editor->setBackgroundMusicTrimEnd(50);
    f.editor->playback().buildAudioPlayers();
    FakeAudioPlayer* player = f.players.player(music);
    ASSERT_TRUE(player);
    EXPECT_EQ(f.editor->backgroundMusicTrimStart(), 5);
    EXPECT_EQ(f.editor->backgroundMusicTrimEnd(), 50);
    EXPECT_EQ(player->loopRange_, (std::pair<double, double>{5, 50}));
    EXPECT_EQ(player->numberOfLoops(), -1);

    f.editor->setBackgroundMusicTrimStart(10);
    f.editor->setBackgroundMusicTrimEnd(0);
    f.editor->playback().seek(130);
    EXPECT_DOUBLE_EQ(player->currentTime(), 20);  // 10 + (130 mod 60)

    // Another file gets the whole-file window; removing the music clears it.
    f.addResource("other.m4a");
    f.editor->setBackgroundMusicURL(f.resources / "other.m4a");
    f.editor->setBackgroundMusicTrimStart(30);
    f.editor->playback().buildBgMusicPlayer();
    EXPECT_EQ(f.editor->backgroundMusicTrimStart(), 0);
    EXPECT_EQ(f.editor->backgroundMusicTrimEnd(), 70);
    f.editor->setBackgroundMusicURL(std::nullopt);
    f.editor->playback().buildBgMusicPlayer();
    EXPECT_FALSE(f.editor->playback().bgMusicPlayer());
    EXPECT_EQ(f.editor->backgroundMusicTrimEnd(), 0);
}

}  // namespace
}  // namespace zelvo
