#include <gtest/gtest.h>

#include "state/testing/AppFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::source;

TEST(RecordingFlow, CountdownTicksOncePerSecondThenCaptures) {
    AppFixture f;
    f.coordinator->countdown = 3;
    f.app->startRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::countdown(3));
    EXPECT_EQ(f.overlayLog.count("sound Tink"), 1);
    EXPECT_EQ(f.countdown.shown, 3);
    f.advance(1s);
    EXPECT_EQ(f.app->phase(), AppPhase::countdown(2));
    f.advance(1s);
    EXPECT_EQ(f.app->phase(), AppPhase::countdown(1));
    EXPECT_TRUE(f.coordinator->calls.empty());
    f.advance(999ms);
    EXPECT_TRUE(f.coordinator->calls.empty());
    f.advance(1ms);
    EXPECT_EQ(f.app->phase(), AppPhase::recording());
    EXPECT_EQ(f.overlayLog.count("sound Tink"), 3);
    EXPECT_EQ(f.overlayLog.count("sound Pop"), 1);
    EXPECT_EQ(f.countdown.shown, 0);
    EXPECT_EQ(f.coordinator->calls, std::vector<std::string>{"start"});
}

TEST(RecordingFlow, NoCountdownCapturesAtOnceWithoutATick) {
    AppFixture f;
    f.app->startRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::recording());
    EXPECT_EQ(f.overlayLog.count("sound Tink"), 0);
    EXPECT_EQ(f.coordinator->calls, std::vector<std::string>{"start"});
}

TEST(RecordingFlow, DiscardDuringTheCountdownStopsItAndTakesTheNumberAway) {
    AppFixture f;
    f.coordinator->countdown = 3;
    f.app->startRecording();
    f.advance(1s);
    f.app->discardAndReset();
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(f.countdown.shown, 0);
    f.advance(10s);
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(f.coordinator->calls, std::vector<std::string>{"discard"});
    EXPECT_EQ(f.coordinator->source, ScreenSourceKind::fullDisplay);
}

TEST(RecordingFlow, APhaseChangedDuringATickAbandonsTheCountdown) {
    AppFixture f;
    f.coordinator->countdown = 2;
    f.app->startRecording();
    f.app->setPhase(AppPhase::editing());
    f.advance(5s);
    EXPECT_EQ(f.app->phase(), AppPhase::editing());
    EXPECT_TRUE(f.coordinator->calls.empty());
    EXPECT_EQ(f.countdown.shown, 0);
}

TEST(RecordingFlow, ASecondRecordActionDoesNotRunTwoCountdowns) {
    AppFixture f;
    f.coordinator->countdown = 2;
    f.app->startRecording();
    f.advance(500ms);
    f.app->startRecording();
    f.advance(1s);
    EXPECT_EQ(f.app->phase(), AppPhase::countdown(1));
    f.advance(1s);
    EXPECT_EQ(f.coordinator->calls, std::vector<std::string>{"start"});
}

TEST(RecordingFlow, LowDiskSpaceWarnsBelowTenGigabytes) {
    struct Case {
        std::optional<double> freeGB;
        bool warns;
    };
    for (const Case& c : {Case{9.5, true}, Case{10.0, false}, Case{std::nullopt, false}}) {
        AppFixture f;
        f.coordinator->freeGB = c.freeGB;
        f.app->startRecording();
        const auto events = f.analyticsClient.named("Low Disk Warning Shown");
        ASSERT_EQ(events.size(), c.warns ? 1u : 0u);
        if (!c.warns) {
            EXPECT_FALSE(f.app->toastMessage());
            continue;
        }
        EXPECT_EQ(
            *f.app->toastMessage(),
            "Low disk space (9.5 GB free). A long recording may fill the disk and stop early or lose audio.");
        EXPECT_EQ(std::get<double>(events[0].properties.at("freeGB")), 9.5);
        EXPECT_EQ(f.coordinator->calls, std::vector<std::string>{"start"});
    }
}

TEST(RecordingFlow, AFailedStartShowsTheErrorAndReturnsToSetup) {
    AppFixture f;
    f.coordinator->startError = "The display is gone.";
    f.coordinator->mode = RecordingMode::instant;
    f.coordinator->source = ScreenSourceKind::window;
    f.app->startRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(*f.app->errorMessage(), "The display is gone.");
    EXPECT_EQ(f.overlayLog.count("preview show"), 0);
    EXPECT_EQ(f.overlayLog.count("highlight show"), 0);
}

TEST(RecordingFlow, AStartedInstantWindowRecordingShowsThePreviewAndFramesTheArea) {
    AppFixture f;
    f.coordinator->mode = RecordingMode::instant;
    f.coordinator->source = ScreenSourceKind::window;
    f.coordinator->area = Rect{{10, 20}, {300, 200}};
    auto compositor = std::make_shared<testing::FakeLiveCompositor>();
    f.coordinator->compositor = compositor;
    f.app->startRecording();
    ASSERT_TRUE(f.preview.frameProvider);
    EXPECT_EQ(f.preview.frameProvider(), nullptr);
    f.coordinator->compositor.reset();
    EXPECT_EQ(f.preview.frameProvider(), nullptr);
    ASSERT_TRUE(f.highlight.framed);
    EXPECT_EQ(f.highlight.framed->size.width, 300);

    // A full-display recording without the highlight switch frames nothing.
    AppFixture g;
    g.app->startRecording();
    EXPECT_FALSE(g.highlight.framed);
}

TEST(RecordingFlow, StopOpensTheEditorWithTheTakeAndItsResolution) {
    AppFixture f;
    f.coordinator->session = f.screenSession();
    f.coordinator->session.capturedSources[0].nativeSize = {1367, 769};
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::editing());
    EXPECT_EQ(f.editor().layers().size(), 1u);
    EXPECT_EQ(f.app->exportSettings().resolution, (VideoResolution{1368, 770}));
    EXPECT_EQ(f.app->exportSettings().preset, ExportPreset::custom);
    EXPECT_EQ(f.editor().originalRecordingResolution(), (VideoResolution{1368, 770}));
    EXPECT_EQ(f.overlayLog.count("highlight hide"), 1);
    EXPECT_EQ(f.overlayLog.count("preview hide"), 1);
    EXPECT_EQ(f.overlayLog.count("drawing hide"), 1);
    // Without live captions the microphone is transcribed in the background.
    ASSERT_EQ(f.transcription.made.size(), 1u);
    EXPECT_EQ(f.analyticsClient.named("Auto Transcription Started").size(), 1u);
    // The editor's notices still reach the application state after the load.
    int notices = 0;
    QObject::connect(f.app.get(), &AppState::changed, [&] { ++notices; });
    f.editor().timeline().setDuration(3);
    EXPECT_EQ(notices, 1);
}

TEST(RecordingFlow, ExportResolutionFollowsTheRecordedScreens) {
    struct Case {
        std::vector<CapturedSource> sources;
        VideoResolution expected;
    };
    const std::vector<Case> cases{
        {{source(CapturedSourceType::camera, 1280, 720)}, {1920, 1080}},
        {{source(CapturedSourceType::window, 801.7, 600.2)}, {802, 600}},
        {{source(CapturedSourceType::screen, 1920, 1080, Point{0, 0}),
          source(CapturedSourceType::screen, 1920, 1080, Point{1920, 0})},
         {3840, 1080}},
        {{source(CapturedSourceType::screen, 1920, 1080, Point{0, 0}),
          source(CapturedSourceType::camera, 1280, 720),
          source(CapturedSourceType::screen, 1280, 1024, Point{-1280, 200})},
         {3200, 1224}},
    };
    for (const auto& c : cases) {
        AppFixture f;
        f.coordinator->session.capturedSources = c.sources;
        f.coordinator->session.duration = 5;
        f.app->startRecording();
        f.app->stopRecording();
        EXPECT_EQ(f.app->exportSettings().resolution, c.expected);
    }
}

TEST(RecordingFlow, ARecordingWithoutSoundSaysSoOneSecondAfterTheEditorOpens) {
    AppFixture f;
    f.coordinator->session.capturedSources = {source(CapturedSourceType::screen, 1920, 1080)};
    f.coordinator->session.duration = 5;
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::editing());
    EXPECT_FALSE(f.app->toastMessage());
    f.advance(999ms);
    EXPECT_FALSE(f.app->toastMessage());
    f.advance(1ms);
    EXPECT_EQ(*f.app->toastMessage(), "No audio captured \u2014 check microphone selection");
}

TEST(RecordingFlow, InstantStopShowsTheResultCardOnlyWithAMovie) {
    AppFixture f;
    f.coordinator->mode = RecordingMode::instant;
    f.coordinator->session = f.screenSession();
    f.coordinator->session.instantCompositeURL = "/private/instant.mp4";
    f.coordinator->session.instantCompositeWarning = "Frames were dropped.";
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::instantResult());
    EXPECT_EQ(*f.app->instantCompositeURL(), "/private/instant.mp4");
    EXPECT_EQ(*f.app->instantCompositeWarning(), "Frames were dropped.");
    EXPECT_EQ(f.analyticsClient.named("Instant Result Shown").size(), 1u);
    EXPECT_EQ(f.analyticsClient.named("Instant Composite Degraded").size(), 1u);

    AppFixture g;
    g.coordinator->mode = RecordingMode::instant;
    g.coordinator->session = g.screenSession();
    g.app->startRecording();
    g.app->stopRecording();
    EXPECT_EQ(g.app->phase(), AppPhase::editing());
}

// An Instant take stopped by a full disk was cut in every file: the card says what is kept, not that
// the full recording is intact.
TEST(RecordingFlow, AnInstantTakeStoppedByAFullDiskSaysWhatIsKept) {
    AppFixture f;
    f.coordinator->mode = RecordingMode::instant;
    f.coordinator->session = f.screenSession();
    f.coordinator->session.instantCompositeURL = "/private/screen.mp4";
    f.coordinator->session.instantCompositeWarning =
        "The instant file couldn't be finished \u2014 likely low disk space. Your full recording is intact: "
        "open it in the editor.";
    f.app->startRecording();
    emit f.coordinator->interrupted(QStringLiteral("The disk is full."));
    EXPECT_EQ(f.app->phase(), AppPhase::instantResult());
    ASSERT_TRUE(f.app->instantCompositeWarning());
    const std::string& warning = *f.app->instantCompositeWarning();
    EXPECT_EQ(warning.find("intact"), std::string::npos) << warning;
    EXPECT_NE(warning.find("What it recorded until then is kept"), std::string::npos) << warning;
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(*f.app->errorMessage(), "The disk is full.");
}

TEST(RecordingFlow, LiveCaptionsAreAppliedHiddenAndNoTranscriptionStarts) {
    AppFixture f;
    f.coordinator->session = f.screenSession();
    f.coordinator->session.liveTranscriptionSegments.resize(2);
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.editor().transcriptionSegments().size(), 2u);
    EXPECT_FALSE(f.editor().showCaptions());
    EXPECT_TRUE(f.transcription.made.empty());
    const auto applied = f.analyticsClient.named("Live Transcription Applied");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(applied[0].properties.at("segments")), 2);
}

TEST(RecordingFlow, DrawnStrokesBecomeADrawingTrack) {
    AppFixture f;
    f.coordinator->session = f.screenSession();
    DrawingStroke stroke;
    stroke.startTime = 1;
    stroke.points.resize(2);
    stroke.points[0].timestamp = 1;
    stroke.points[1].timestamp = 2;
    f.drawing.strokes = {stroke};
    f.app->startRecording();
    f.app->stopRecording();
    const auto& tracks = f.editor().timeline().tracks();
    EXPECT_TRUE(std::any_of(tracks.begin(), tracks.end(),
                            [](const Track& t) { return t.type == Track::TrackType::drawing; }));
    EXPECT_EQ(f.editor().timeline().drawingStrokes().size(), 1u);
    EXPECT_TRUE(f.drawing.strokes.empty());
}

TEST(RecordingFlow, AFailedStopShowsTheErrorAndReturnsToSetup) {
    AppFixture f;
    f.coordinator->stopError = "The writer failed.";
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(*f.app->errorMessage(), "The writer failed.");
}

// A take the coordinator cannot go on with (a full disk) stops by itself: the editor opens with what
// it kept and the reason is shown over it, also when a stop was already under way; a stop that
// fails shows the reason before the failure.
TEST(RecordingFlow, AnInterruptedTakeStopsByItselfAndSaysWhyOverWhatItKept) {
    const std::string why = "The disk is full: there is no room left in \u201c/home/ana/takes\u201d.";
    struct Case {
        const char* what;
        bool stopUnderWay;
        std::optional<std::string> stopError;
        AppPhase phase;
        std::string message;
    };
    const Case cases[] = {
        {"while recording", false, std::nullopt, AppPhase::editing(), why},
        {"while a stop runs", true, std::nullopt, AppPhase::editing(), why},
        {"and the stop fails", false, "The writer failed.", AppPhase::setup(),
         why + "\n\nThe writer failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        f.coordinator->session = f.screenSession();
        f.coordinator->stopError = c.stopError;
        f.app->startRecording();
        if (c.stopUnderWay) {
            f.coordinator->stopLatch.hold();
            f.app->stopRecording();
        }
        emit f.coordinator->interrupted(QString::fromStdString(why));
        if (c.stopUnderWay) {
            EXPECT_FALSE(f.app->errorMessage());  // not before the take is open
            f.coordinator->stopLatch.release();
        }
        EXPECT_EQ(f.app->phase(), c.phase);
        EXPECT_EQ(f.coordinator->calls, (std::vector<std::string>{"start", "stop"}));
        ASSERT_TRUE(f.app->errorMessage());
        EXPECT_EQ(*f.app->errorMessage(), c.message);
        // Told once: the next take starts without it.
        f.app->setErrorMessage(std::nullopt);
        f.app->setPhase(AppPhase::setup());
        f.app->startRecording();
        f.app->stopRecording();
        EXPECT_FALSE(f.app->errorMessage() && *f.app->errorMessage() == why);
    }
}

TEST(RecordingFlow, ASecondStopWhileTheFirstRunsIsIgnored) {
    AppFixture f;
    f.coordinator->session = f.screenSession();
    f.coordinator->stopLatch.hold();
    f.app->startRecording();
    f.app->stopRecording();
    EXPECT_EQ(f.app->phase(), AppPhase::recording());
    f.app->stopRecording();
    f.coordinator->stopLatch.release();
    EXPECT_EQ(f.app->phase(), AppPhase::editing());
    EXPECT_EQ(f.coordinator->calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(f.app->errorMessage());
}

TEST(RecordingFlow, ATakeDiscardedWhileStartingShowsNothingWhenTheStartReturns) {
    AppFixture f;
    f.coordinator->mode = RecordingMode::instant;
    f.coordinator->startLatch.hold();
    f.app->startRecording();
    f.app->discardAndReset();
    f.coordinator->startLatch.release();
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(f.overlayLog.count("preview show"), 0);
}

// The views of a replaced editor go by deferred deletion; a notice already queued to one of them
// still finds its editor, which goes after them, or with the application state at the latest.
TEST(RecordingFlow, AReplacedEditorOutlivesTheNoticesQueuedToItsViews) {
    AppFixture f;
    f.app->startRecording();
    EditorState* closing = &f.editor();
    QPointer<EditorState> watched(closing);
    auto view = std::make_unique<QObject>();
    std::size_t layersSeen = 99;
    QMetaObject::invokeMethod(view.get(), [&] { layersSeen = closing->layers().size(); }, Qt::QueuedConnection);
    f.app->discardAndReset();
    EXPECT_NE(&f.editor(), closing);
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->appState(), nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(layersSeen, 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);

    watched = &f.editor();
    f.app->discardAndReset();
    ASSERT_TRUE(watched);
    f.app.reset();
    EXPECT_FALSE(watched);
}

TEST(RecordingFlow, RestartKeepsTheSourceAndStartsAgainInAFreshEditor) {
    AppFixture f;
    f.coordinator->source = ScreenSourceKind::customRegion;
    f.app->startRecording();
    f.app->setCurrentProjectURL("/projects/a.orvana");
    EditorState* before = &f.editor();
    f.editor().setShowCaptions(false);
    f.app->restartRecording();
    EXPECT_NE(&f.editor(), before);
    EXPECT_TRUE(f.editor().showCaptions());
    EXPECT_EQ(f.editor().appState(), f.app.get());
    EXPECT_FALSE(f.app->currentProjectURL());
    EXPECT_EQ(f.coordinator->source, ScreenSourceKind::customRegion);
    EXPECT_EQ(f.coordinator->calls, (std::vector<std::string>{"start", "discard", "start"}));
    EXPECT_EQ(f.app->phase(), AppPhase::recording());
}

}  // namespace
}  // namespace zelvo
