// The Audio panel and its music trim view as a person uses them, offscreen over an application
// state with fakes: which groups show, what the switches and levels write (with their undo steps
// and usage events), processing that outlasts a switch or fails, music that cannot be played, and
// the trim handles' arithmetic at any width.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>
#include <functional>

#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "editor/controls/ValueSlider.h"
#include "editor/panels/AudioPanel.h"
#include "editor/panels/BackgroundMusicTrimView.h"
#include "editor/panels/EditorPanels.h"
#include "editor/panels/ProgressSpinner.h"
#include "editor/panels/tests/PanelInput.h"
#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using TrackType = Track::TrackType;

struct AudioPanelFixture : testing::AppFixture {
    kit::FakeMediaChooser media;
    QWidget host;
    AudioPanel* panel = nullptr;

    explicit AudioPanelFixture(bool systemAudio = true) {
        RecordingSession session = screenSession(120);
        if (systemAudio) session.systemAudioURL = fileURL("system.m4a");
        editor().loadSession(session);
        // The processed files exist so that players can be made for them.
        fileURL("mic.m4a.improved");
        fileURL("mic.m4a.improved.stereo");
        fileURL("mic.m4a.stereo");
        players.fileDuration = 120;
        host.setFixedWidth(296);
        PanelRegistry registry;
        registerEditorPanels(registry);
        const PanelServices services{&media, nullptr};
        panel = qobject_cast<AudioPanel*>(
            registry.make(*registry.panel(RightPanelMode::audio), PanelContext{editor(), services, {}}, &host));
        panel->resize(296, 800);
        host.resize(296, 800);
        host.show();
        settle();
    }
    static void settle() { testing::settle(); }
    static void click(QAbstractButton* button) { testing::click(button); }
    void setTracks(const std::function<void(std::vector<Track>&)>& change) {
        std::vector<Track> tracks = editor().timeline().tracks();
        change(tracks);
        editor().timeline().setTracks(tracks);
        settle();
    }
    double volume(TrackType type, int nth = 0) {
        for (const Track& t : editor().timeline().tracks())
            if (t.type == type && nth-- == 0) return t.volume;
        return -1;
    }
    void addMusic(const std::filesystem::path& file) {
        media.queueAnswer(file);
        click(panel->addMusicButton());
        settle();
    }
};

// `fractions` of the slider's travel.
void drag(QSlider* slider, const std::vector<double>& fractions) {
    std::vector<int> positions;
    for (double f : fractions) positions.push_back(static_cast<int>(std::lround(f * controls::SliderOptions::kResolution)));
    testing::dragTo(slider, positions);
}

TEST(AudioPanel, GroupsFollowTheStateAlone) {
    struct Case {
        const char* name;
        bool systemTrack;
        std::function<void(AudioPanelFixture&)> arrange;
        bool microphone, micLevel, system, music;
    };
    const Case cases[] = {
        {"recording with both tracks", true, [](AudioPanelFixture&) {}, true, true, true, false},
        {"microphone muted", true,
         [](AudioPanelFixture& f) {
             AudioPanelSettings s = f.editor().audioSettings();
             s.muteMicrophone = true;
             f.editor().setAudioSettings(s);
         },
         false, false, true, false},
        {"no voice track", true,
         [](AudioPanelFixture& f) {
             f.setTracks([](std::vector<Track>& t) { std::erase_if(t, [](const Track& x) { return x.type == TrackType::voiceAudio; }); });
         },
         true, false, true, false},
        {"no system track", false, [](AudioPanelFixture&) {}, true, true, false, false},
        {"music chosen", true,
         [](AudioPanelFixture& f) {
             f.editor().setBackgroundMusicURL(f.fileURL("song.mp3"));
             f.editor().playback().buildBgMusicPlayer();
         },
         true, true, true, true},
    };
    for (const Case& c : cases) {
        AudioPanelFixture f(c.systemTrack);
        c.arrange(f);
        f.settle();
        EXPECT_EQ(f.panel->microphoneGroup()->isVisible(), c.microphone) << c.name;
        EXPECT_EQ(f.panel->microphoneLevel()->isVisible(), c.micLevel) << c.name;
        EXPECT_EQ(f.panel->systemAudioGroup()->isVisible(), c.system) << c.name;
        EXPECT_EQ(f.panel->musicGroup()->isVisible(), c.music) << c.name;
        EXPECT_TRUE(f.panel->addMusicButton()->isVisible()) << c.name;
    }
}

TEST(AudioPanel, LevelsReadAsRoundedPercentages) {
    struct Case {
        double gain;
        const char* text;
    };
    for (const Case& c : {Case{0, "0%"}, Case{2, "200%"}, Case{1.009, "101%"}, Case{1.15, "115%"}, Case{1.5, "150%"},
                          Case{0.29, "29%"}, Case{0.996, "100%"}}) {
        AudioPanelFixture f;
        f.setTracks([&](std::vector<Track>& tracks) {
            for (Track& t : tracks)
                if (t.type == TrackType::voiceAudio) t.volume = c.gain;
        });
        EXPECT_EQ(f.panel->microphoneLevel()->readoutText(), c.text) << c.gain;
    }
}

TEST(AudioPanel, ALevelDragIsOneUndoStepAndOneEventHalfASecondAfter) {
    struct Case {
        const char* name;
        std::function<controls::ValueSlider*(AudioPanel&)> row;
        TrackType type;
        const char* event;
        bool optedOut;
    };
    const Case cases[] = {
        {"microphone", [](AudioPanel& p) { return p.microphoneLevel(); }, TrackType::voiceAudio, "Mic Volume Changed", false},
        {"system audio", [](AudioPanel& p) { return p.systemAudioLevel(); }, TrackType::systemAudio,
         "System Audio Volume Changed", false},
        {"opted out", [](AudioPanel& p) { return p.microphoneLevel(); }, TrackType::voiceAudio, "Mic Volume Changed", true},
    };
    for (const Case& c : cases) {
        AudioPanelFixture f;
        f.analytics.setOptOut(c.optedOut);
        const std::size_t depth = f.editor().undoDepth();
        std::vector<double> path;
        for (int i = 0; i <= 40; ++i) path.push_back(0.5 + 0.2 * i / 40);  // 1.0 to 1.4 through many positions
        drag(c.row(*f.panel)->slider(), path);
        f.settle();
        EXPECT_NEAR(f.volume(c.type), 1.4, 1e-9) << c.name;
        EXPECT_EQ(f.editor().undoDepth(), depth + 1) << c.name;
        EXPECT_TRUE(f.analyticsClient.named(c.event).empty()) << c.name;
        f.advance(500ms);
        const auto sent = f.analyticsClient.named(c.event);
        ASSERT_EQ(sent.size(), c.optedOut ? 0u : 1u) << c.name;
        if (!c.optedOut) {
            EXPECT_NEAR(std::get<double>(sent[0].properties.at("volume")), 1.4, 1e-9) << c.name;
        }
        f.editor().undo();
        EXPECT_EQ(f.volume(c.type), 1.0) << c.name;
    }
}

TEST(AudioPanel, OnlyTheFirstVoiceTrackIsShownAndChanged) {
    AudioPanelFixture f;
    f.setTracks([](std::vector<Track>& tracks) {
        Track second = *std::find_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.type == TrackType::voiceAudio; });
        second.id = Uuid::random();
        second.volume = 0.5;
        tracks.push_back(second);
    });
    EXPECT_EQ(f.panel->microphoneLevel()->readoutText(), "100%");
    drag(f.panel->microphoneLevel()->slider(), {0.75});
    EXPECT_NEAR(f.volume(TrackType::voiceAudio, 0), 1.5, 1e-9);
    EXPECT_EQ(f.volume(TrackType::voiceAudio, 1), 0.5);
}

TEST(AudioPanel, ASwitchFlippedDuringProcessingIsAppliedWhenTheJobEnds) {
    AudioPanelFixture f;
    f.processing.latch.hold();
    f.click(f.panel->improveRow()->toggle());
    EXPECT_TRUE(f.editor().audioSettings().isProcessing);
    EXPECT_TRUE(f.panel->processingSpinner()->isVisible());
    f.click(f.panel->stereoRow()->toggle());
    f.processing.latch.release();
    f.settle();
    EXPECT_TRUE(f.editor().playback().appliedImprove());
    EXPECT_TRUE(f.editor().playback().appliedStereo());
    EXPECT_FALSE(f.panel->processingSpinner()->isVisible());
    EXPECT_TRUE(f.panel->improveRow()->toggle()->isChecked());
    EXPECT_TRUE(f.panel->stereoRow()->toggle()->isChecked());
}

TEST(AudioPanel, AFailedJobIsShownAndTheSwitchGoesBackOff) {
    AudioPanelFixture f;
    f.processing.failImprove = true;
    f.click(f.panel->improveRow()->toggle());
    EXPECT_FALSE(f.editor().audioSettings().improveAudio);
    EXPECT_FALSE(f.panel->improveRow()->toggle()->isChecked());
    EXPECT_FALSE(f.panel->processingSpinner()->isVisible());
    EXPECT_EQ(f.app->toastMessage(), std::string(Playback::kAudioProcessingFailed));
}

TEST(AudioPanel, SwitchesTakeNoUndoStepAndAnEarlierUndoLeavesThem) {
    AudioPanelFixture f;
    f.editor().pushUndo();  // an earlier edit
    const std::size_t depth = f.editor().undoDepth();
    f.click(f.panel->improveRow()->toggle());
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_TRUE(f.editor().playback().appliedImprove());
    f.editor().undo();
    f.settle();
    EXPECT_TRUE(f.editor().audioSettings().improveAudio);
    EXPECT_TRUE(f.panel->improveRow()->toggle()->isChecked());
}

TEST(AudioPanel, ChoosingMusicLoadsItWholeAndSaysSo) {
    AudioPanelFixture f;
    f.addMusic(f.fileURL("song.mp3"));
    ASSERT_EQ(f.media.questions().size(), 1u);
    EXPECT_EQ(f.media.questions()[0].kind, kit::MediaKind::sound);
    EXPECT_TRUE(f.panel->musicGroup()->isVisible());
    EXPECT_EQ(f.panel->musicFileName()->text(), "song.mp3");
    EXPECT_FALSE(f.panel->musicProblem()->isVisible());
    EXPECT_EQ(f.editor().backgroundMusicTrimStart(), 0);
    EXPECT_EQ(f.editor().backgroundMusicTrimEnd(), 120);
    EXPECT_EQ(f.editor().playback().backgroundMusicWaveform().size(), 200u);
    EXPECT_EQ(f.analyticsClient.named("Background Music Added").size(), 1u);

    // A second file replaces the first and its trims.
    f.editor().setBackgroundMusicTrimStart(30);
    f.addMusic(f.fileURL("other.mp3"));
    EXPECT_EQ(f.panel->musicFileName()->text(), "other.mp3");
    EXPECT_EQ(f.editor().backgroundMusicTrimStart(), 0);
    EXPECT_EQ(f.analyticsClient.named("Background Music Added").size(), 2u);
    EXPECT_TRUE(f.analyticsClient.named("Background Music Removed").empty());

    // A cancelled choice changes nothing.
    f.click(f.panel->addMusicButton());
    EXPECT_EQ(f.panel->musicFileName()->text(), "other.mp3");
    EXPECT_EQ(f.analyticsClient.named("Background Music Added").size(), 2u);
}

TEST(AudioPanel, MusicThatCannotBePlayedSaysSoInsteadOfLookingLoaded) {
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"missing.mp3", false}, Case{"broken.mp3", true}}) {
        AudioPanelFixture f;
        const auto file = c.exists ? f.fileURL(c.name) : f.resources / c.name;
        f.players.undecodable.insert(file);
        f.addMusic(file);
        EXPECT_TRUE(f.panel->musicGroup()->isVisible()) << c.name;
        EXPECT_TRUE(f.panel->musicProblem()->isVisible()) << c.name;
        EXPECT_EQ(f.panel->musicProblem()->text(), AudioPanel::kUnplayableMusic);
        EXPECT_TRUE(f.panel->trimView()->unplayableLabel()->isVisible()) << c.name;
        EXPECT_FALSE(f.panel->trimView()->spinner()->isVisible()) << c.name;
        ASSERT_TRUE(f.app->toastMessage()) << c.name;
        EXPECT_NE(f.app->toastMessage()->find(c.name), std::string::npos);
    }
}

TEST(AudioPanel, RemovingTheMusicHidesItsGroupAndClearsItsTrims) {
    AudioPanelFixture f;
    f.addMusic(f.fileURL("song.mp3"));
    f.click(f.panel->removeMusicButton());
    EXPECT_FALSE(f.panel->musicGroup()->isVisible());
    EXPECT_FALSE(f.editor().backgroundMusicURL());
    EXPECT_TRUE(f.editor().playback().backgroundMusicWaveform().empty());
    EXPECT_EQ(f.editor().backgroundMusicTrimStart(), 0);
    EXPECT_EQ(f.editor().backgroundMusicTrimEnd(), 0);
    EXPECT_EQ(f.analyticsClient.named("Background Music Removed").size(), 1u);
}

TEST(AudioPanel, TheMusicLevelSetsThePlayerAtOnceWithoutAnUndoStep) {
    AudioPanelFixture f;
    f.addMusic(f.fileURL("song.mp3"));
    const std::size_t depth = f.editor().undoDepth();
    drag(f.panel->musicLevel()->slider(), {0.6, 0.7, 0.8});
    EXPECT_NEAR(f.editor().backgroundMusicVolume(), 0.8, 1e-9);
    EXPECT_NEAR(f.editor().playback().bgMusicPlayer()->volume(), 0.8, 1e-6);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_TRUE(f.panel->musicLevel()->readoutText().isEmpty());
    f.advance(500ms);
    ASSERT_EQ(f.analyticsClient.named("Music Volume Changed").size(), 1u);
}

TEST(AudioPanel, AutoDuckSwitchesTheExportSettingsOnly) {
    AudioPanelFixture f;
    f.addMusic(f.fileURL("song.mp3"));
    ASSERT_TRUE(f.app->exportSettings().ducking.isEnabled);
    EXPECT_TRUE(f.panel->duckingRow()->toggle()->isChecked());
    const std::size_t depth = f.editor().undoDepth(), events = f.analyticsClient.events.size();
    f.click(f.panel->duckingRow()->toggle());
    EXPECT_FALSE(f.app->exportSettings().ducking.isEnabled);
    EXPECT_EQ(f.editor().undoDepth(), depth);
    EXPECT_EQ(f.analyticsClient.events.size(), events);
}

// ---- the trim view ---------------------------------------------------------------------------

struct TrimFixture : testing::AppFixture {
    QWidget host;
    BackgroundMusicTrimView* view = nullptr;

    TrimFixture() {
        players.fileDuration = 120;
        editor().setBackgroundMusicURL(fileURL("song.mp3"));
        editor().playback().buildBgMusicPlayer();
        view = new BackgroundMusicTrimView(editor(), &host);
        view->resize(200, 90);
        host.resize(200, 90);
        host.show();
        AudioPanelFixture::settle();
    }
    double width() const { return view->waveform()->width(); }
};

TEST(BackgroundMusicTrimView, LabelsAndHandlesOfTheWholeTrack) {
    TrimFixture f;
    f.editor().setBackgroundMusicTrimEnd(0);
    EXPECT_EQ(f.view->startLabel()->text(), "0:00");
    EXPECT_EQ(f.view->selectedLabel()->text(), "2:00 selected");
    EXPECT_EQ(f.view->endLabel()->text(), "2:00");
    EXPECT_EQ(f.view->startHandleX(), 0);
    EXPECT_EQ(f.view->endHandleX(), f.width());
}

TEST(BackgroundMusicTrimView, DragsKeepTheHandlesInTheTrackAndApart) {
    struct Case {
        const char* name;
        double start, end;  // seconds before the drag
        bool startHandle;
        double x;  // fraction of the width
        double stored;
    };
    const Case cases[] = {
        {"start past the end's limit", 0, 60, true, 0.8, 58.8},
        {"end left of the start", 36, 120, false, 0.1, 37.2},
        {"end past the right edge", 0, 60, false, 1.4, 120},
        {"start past the left edge", 30, 120, true, -0.3, 0},
    };
    for (const Case& c : cases) {
        TrimFixture f;
        f.editor().setBackgroundMusicTrimStart(c.start);
        f.editor().setBackgroundMusicTrimEnd(c.end);
        const std::size_t depth = f.editor().undoDepth();
        if (c.startHandle) f.view->dragStartHandle(c.x * f.width());
        else f.view->dragEndHandle(c.x * f.width());
        const double stored = c.startHandle ? f.editor().backgroundMusicTrimStart() : f.editor().backgroundMusicTrimEnd();
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.name;
        EXPECT_EQ(f.editor().undoDepth(), depth) << c.name;
    }
}

TEST(BackgroundMusicTrimView, APointerDragMovesTheHandleOnEveryMove) {
    TrimFixture f;
    QWidget* area = f.view->waveform();
    const int y = area->height() / 2;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(static_cast<int>(f.width()) - 2, y));
    std::vector<double> ends;
    for (int x : {150, 120, 100}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), area->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
        ends.push_back(f.editor().backgroundMusicTrimEnd());
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(100, y));
    EXPECT_NEAR(ends[0], 150 / f.width() * 120, 1e-9);
    EXPECT_NEAR(ends[2], 100 / f.width() * 120, 1e-9);
    EXPECT_EQ(f.editor().backgroundMusicTrimStart(), 0);
}

TEST(BackgroundMusicTrimView, WithoutWidthADragStoresNothing) {
    TrimFixture f;
    f.view->resize(0, 90);
    f.view->waveform()->resize(0, 60);
    f.editor().setBackgroundMusicTrimStart(10);
    f.editor().setBackgroundMusicTrimEnd(50);
    f.view->dragStartHandle(5);
    f.view->dragEndHandle(5);
    EXPECT_EQ(f.editor().backgroundMusicTrimStart(), 10);
    EXPECT_EQ(f.editor().backgroundMusicTrimEnd(), 50);
    EXPECT_EQ(f.view->endHandleX(), 0);  // drawn, not divided by
}

TEST(BackgroundMusicTrimView, ShowsProgressWhileReadingAndSaysWhenTheFileCannotBePlayed) {
    TrimFixture f;
    EXPECT_TRUE(f.view->startLabel()->isVisible());
    f.editor().playback().setBackgroundMusicWaveform({});
    EXPECT_TRUE(f.view->spinner()->isVisible());
    EXPECT_TRUE(f.view->spinner()->isTurning());
    f.editor().setBackgroundMusicURL(f.resources / "gone.mp3");
    f.editor().playback().buildBgMusicPlayer();
    EXPECT_FALSE(f.view->spinner()->isVisible());
    EXPECT_TRUE(f.view->unplayableLabel()->isVisible());
    EXPECT_EQ(f.view->trim().duration, 0);
}

}  // namespace
}  // namespace zelvo
