#include <gtest/gtest.h>

#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::FakeAudioPlayer;

// Voice windows every 20 ms over [0, 10) s: speech over the given spans.
std::vector<VoiceActivityWindow> activity(std::vector<std::pair<double, double>> speech) {
    std::vector<VoiceActivityWindow> out;
    for (int i = 0; i < 500; ++i) {
        const double t = i * 0.02;
        bool voice = false;
        for (auto [a, b] : speech) voice |= t >= a - 1e-9 && t < b - 1e-9;
        out.push_back({t, voice});
    }
    return out;
}

struct AudioFixture : AppFixture {
    FakeAudioPlayer* music = nullptr;

    // A loaded recording with a microphone, its voice analysed, and background music.
    void load(std::vector<std::pair<double, double>> speech) {
        processing.activity = activity(std::move(speech));
        editor().loadSession(screenSession(10));
        editor().setBackgroundMusicURL(fileURL("music.m4a"));
        editor().setBackgroundMusicVolume(0.4);
        editor().playback().buildAudioPlayers();
        music = players.player(resources / "music.m4a");
    }
};

TEST(Ducking, FollowsTheVoiceWithItsLookAheadAndRamp) {
    struct Case {
        double playhead;
        bool ducked;
    };
    // Speech from 2.0 s; look-ahead 0.3 s.
    for (const Case& c : {Case{1.8, true}, Case{1.6, false}, Case{2.5, true}, Case{-1, false}}) {
        AudioFixture f;
        f.load({{2.0, 3.0}});
        ASSERT_TRUE(f.music);
        ASSERT_EQ(f.editor().playback().voiceActivity().size(), 500u);
        f.editor().setPlayhead(c.playhead);
        f.music->setVolume(0.4f);
        f.editor().playback().applyDucking();
        // One 30 Hz step of a 0.6 s attack: k = 1/18.
        const double expected = c.ducked ? 0.4 + (0.4 * 0.15 - 0.4) / 18 : 0.4;
        EXPECT_NEAR(f.music->volume(), expected, 1e-6) << c.playhead;
    }
}

TEST(Ducking, ReachesTheTargetInOneTickWithAZeroAttackAndStaysWhenSwitchedOff) {
    AudioFixture f;
    f.load({{0, 10}});
    ExportSettings settings = f.app->exportSettings();
    settings.ducking.attackTime = 0;
    f.app->setExportSettings(settings);
    f.editor().setPlayhead(5);
    f.music->setVolume(0.4f);
    f.editor().playback().applyDucking();
    EXPECT_NEAR(f.music->volume(), 0.06, 1e-6);

    settings.ducking.isEnabled = false;
    f.app->setExportSettings(settings);
    f.music->setVolume(0.4f);
    f.editor().playback().applyDucking();
    EXPECT_FLOAT_EQ(f.music->volume(), 0.4f);
}

TEST(Ducking, TheMusicApproachesItsTargetWithTheAttackTimeConstant) {
    AudioFixture f;
    f.load({{0, 10}});
    f.editor().setPlayhead(5);
    f.music->setVolume(0.4f);
    for (int i = 0; i < 18; ++i) f.editor().playback().applyDucking();  // 0.6 s of ticks
    const double remaining = (f.music->volume() - 0.06) / (0.4 - 0.06);
    EXPECT_NEAR(remaining, std::pow(1 - 1.0 / 18, 18), 1e-4);  // about 1/e
}

TEST(Ducking, NoVoiceTrackMeansNoActivityAndNoDucking) {
    AudioFixture f;
    f.processing.activity = activity({{0, 10}});
    RecordingSession s = f.screenSession();
    s.microphoneAudioURL.reset();
    f.editor().loadSession(s);
    EXPECT_TRUE(f.editor().playback().voiceActivity().empty());
    EXPECT_TRUE(f.processing.calls.empty());
}

TEST(VoiceAnalysis, AskedAtMinusFortyDecibelsAndAFailureKeepsThePreviousResult) {
    AudioFixture f;
    f.load({{2, 3}});
    EXPECT_EQ(f.processing.calls.back(), "analyze mic.m4a -40");
    f.processing.failAnalysis = true;
    f.editor().playback().buildAudioPlayers();
    EXPECT_EQ(f.editor().playback().voiceActivity().size(), 500u);
}

TEST(BackgroundMusic, ItsWaveformIsReadOnceAndRemovingTheMusicClearsIt) {
    AudioFixture f;
    f.load({});
    ASSERT_FALSE(f.waveforms.requests.empty());
    EXPECT_EQ(f.waveforms.requests.back().targetSamples, 200);
    EXPECT_FALSE(f.waveforms.requests.back().clipDuration);
    EXPECT_EQ(f.editor().playback().backgroundMusicWaveform().size(), 200u);
    f.editor().setBackgroundMusicURL(std::nullopt);
    f.editor().playback().buildBgMusicPlayer();
    EXPECT_TRUE(f.editor().playback().backgroundMusicWaveform().empty());
    EXPECT_EQ(f.editor().playback().bgMusicPlayer(), nullptr);
    EXPECT_EQ(f.editor().backgroundMusicTrimEnd(), 0);
}

TEST(BackgroundMusic, ThePlayersLoopFollowsTheTrims) {
    AudioFixture f;
    f.load({});
    ASSERT_TRUE(f.music);
    f.editor().setBackgroundMusicTrimStart(5);
    f.editor().setBackgroundMusicTrimEnd(20);
    EXPECT_EQ(f.music->loopRange_, (std::pair<double, double>{5, 20}));
    f.editor().setBackgroundMusicTrimEnd(0);
    EXPECT_EQ(f.music->loopRange_, (std::pair<double, double>{5, 0}));
}

TEST(BackgroundMusic, AFileWithoutAPlayerIsUnplayableAndSaysWhenThePlayerChanges) {
    struct Case {
        std::string name;
        bool exists, decodable, unplayable;
    };
    for (const Case& c : {Case{"song.m4a", true, true, false}, Case{"gone.m4a", false, true, true},
                          Case{"broken.m4a", true, false, true}}) {
        AudioFixture f;
        f.load({});
        const auto file = c.exists ? f.fileURL(c.name) : f.resources / c.name;
        if (!c.decodable) f.players.undecodable.insert(file);
        int changes = 0;
        QObject::connect(&f.editor().playback(), &Playback::bgMusicPlayerChanged, [&] { ++changes; });
        f.editor().setBackgroundMusicURL(file);
        f.editor().playback().buildBgMusicPlayer();
        EXPECT_EQ(f.editor().playback().backgroundMusicUnplayable(), c.unplayable) << c.name;
        EXPECT_EQ(changes, 1) << c.name;
    }
}

struct ProcessingFixture : AudioFixture {
    ProcessingFixture() {
        load({});
        // The processed files exist so that players can be made for them.
        fileURL("mic.m4a.improved");
        fileURL("mic.m4a.improved.stereo");
        fileURL("mic.m4a.stereo");
    }
    void switches(bool improve, bool stereo) {
        AudioPanelSettings settings = editor().audioSettings();
        settings.improveAudio = improve;
        settings.stereoMode = stereo;
        editor().setAudioSettings(settings);
        editor().playback().processAudioIfNeeded();
    }
    std::string voiceFile() {
        for (const auto& t : editor().timeline().tracks())
            if (t.type == Track::TrackType::voiceAudio) return *t.sourceURL;
        return {};
    }
};

TEST(AudioProcessing, ImproveThenWidenAndBothOffRestoresTheRecording) {
    ProcessingFixture f;
    f.switches(true, true);
    EXPECT_EQ(f.processing.calls[f.processing.calls.size() - 2], "improve mic.m4a");
    EXPECT_EQ(f.processing.calls.back(), "stereo mic.m4a.improved");
    EXPECT_TRUE(f.editor().playback().appliedImprove());
    EXPECT_TRUE(f.editor().playback().appliedStereo());
    EXPECT_FALSE(f.editor().audioSettings().isProcessing);
    EXPECT_EQ(std::filesystem::path(f.voiceFile()).filename(), "mic.m4a.improved.stereo");

    f.switches(false, false);
    EXPECT_EQ(std::filesystem::path(f.voiceFile()).filename(), "mic.m4a");
    EXPECT_FALSE(f.editor().playback().appliedImprove());
}

TEST(AudioProcessing, ASwitchFlippedWhileProcessingIsAppliedWhenTheJobEnds) {
    struct Case {
        bool improve, stereo;  // the switches flipped while the first job (improve on) runs
        std::string file;
    };
    for (const Case& c : {Case{true, true, "mic.m4a.improved.stereo"}, Case{false, false, "mic.m4a"},
                          Case{true, false, "mic.m4a.improved"}}) {
        ProcessingFixture f;
        f.processing.latch.hold();
        f.switches(true, false);
        EXPECT_TRUE(f.editor().audioSettings().isProcessing);
        f.switches(c.improve, c.stereo);
        f.processing.latch.release();
        EXPECT_EQ(f.editor().playback().appliedImprove(), c.improve) << c.file;
        EXPECT_EQ(f.editor().playback().appliedStereo(), c.stereo) << c.file;
        EXPECT_FALSE(f.editor().audioSettings().isProcessing) << c.file;
        EXPECT_EQ(std::filesystem::path(f.voiceFile()).filename(), c.file);
    }
}

TEST(AudioProcessing, AFailurePutsTheSwitchesBackAndSaysSo) {
    ProcessingFixture f;
    f.switches(false, true);  // widening applied
    ASSERT_TRUE(f.editor().playback().appliedStereo());
    f.processing.failImprove = true;
    f.switches(true, true);
    EXPECT_FALSE(f.editor().audioSettings().improveAudio);
    EXPECT_TRUE(f.editor().audioSettings().stereoMode);
    EXPECT_FALSE(f.editor().audioSettings().isProcessing);
    EXPECT_EQ(f.app->toastMessage(), std::string(Playback::kAudioProcessingFailed));
}

TEST(AudioProcessing, AFailureKeepsTheTrackThePlayerAndTheAppliedSwitches) {
    ProcessingFixture f;
    const auto* before = f.editor().playback().audioPlayers().begin()->second.get();
    f.processing.failImprove = true;
    f.switches(true, false);
    EXPECT_FALSE(f.editor().playback().appliedImprove());
    EXPECT_FALSE(f.editor().audioSettings().isProcessing);
    EXPECT_EQ(std::filesystem::path(f.voiceFile()).filename(), "mic.m4a");
    EXPECT_EQ(f.editor().playback().audioPlayers().begin()->second.get(), before);

    // A processed file no player can read changes nothing either.
    f.processing.failImprove = false;
    f.players.undecodable.insert(f.resources / "mic.m4a.improved");
    f.switches(true, false);
    EXPECT_FALSE(f.editor().playback().appliedImprove());
    EXPECT_EQ(std::filesystem::path(f.voiceFile()).filename(), "mic.m4a");
    EXPECT_EQ(f.editor().playback().audioPlayers().begin()->second.get(), before);
}

}  // namespace
}  // namespace zelvo
