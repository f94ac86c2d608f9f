#pragma once
// An application state over fakes of every neighbouring service, a manual clock and manual timers,
// for the tests of the state and of the views over it. Thread: the test's thread.

#include <filesystem>
#include <memory>
#include <string>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include "accounts/AnalyticsService.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/AppState.h"
#include "state/testing/FakeAudioPlayer.h"
#include "state/testing/FakeAudioProcessing.h"
#include "state/testing/FakeFilePanels.h"
#include "state/testing/FakeRecordingCoordinator.h"
#include "state/testing/FakeRecordingOverlays.h"
#include "state/testing/FakeTranscriptionService.h"
#include "state/testing/KnownDocument.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/testing/StateFixture.h"

namespace zelvo::testing {

inline CapturedSource source(CapturedSourceType type, double width, double height,
                             std::optional<Point> origin = {}, std::string name = "Display") {
    CapturedSource s;
    s.type = type;
    s.displayName = std::move(name);
    s.nativeSize = {width, height};
    s.screenOrigin = origin;
    return s;
}

inline CursorEvent cursorEvent(double t,
                               CursorEvent::EventType::Kind kind = CursorEvent::EventType::Kind::move) {
    CursorEvent e;
    e.timestamp = t;
    e.type.kind = kind;
    return e;
}

struct AppFixtureOptions {
    // The clock and timers the states run on when the test shares another's (a recording
    // coordinator's); the fixture's own otherwise.
    ManualClock* clock = nullptr;
    ManualTimerSource* timers = nullptr;
    // Builds the application state at once over a fake coordinator. Off for a test that builds it
    // later over a coordinator of its own, or that needs an editor state alone.
    bool makeApp = true;
};

struct AppFixture : StateFixture {
private:
    ManualClock ownClock_;
    ManualTimerSource ownTimers_{ownClock_};

public:
    ManualClock& clock;
    ManualTimerSource& timers;
    FakeAudioPlayerFactory players;
    FakeTranscriptionServiceFactory transcription;
    FakeAudioProcessing processing;
    FakeWaveformSource waveforms;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsService analytics{analyticsClient, *store, timers, "token", "http://127.0.0.1:1"};
    OverlayLog overlayLog;
    FakeCountdownOverlay countdown{overlayLog};
    FakeRegionHighlightOverlay highlight{overlayLog};
    FakeDrawingOverlayWindow drawing{overlayLog};
    FakeInstantPreviewWindow preview{overlayLog};
    FakeSystemSounds sounds{overlayLog};
    FakeFilePanels panels;
    FakeRecordingCoordinator* coordinator = nullptr;  // the fake that makeApp() made, if it made one
    std::unique_ptr<AppState> app;

    explicit AppFixture(AppFixtureOptions options = {})
        : clock(options.clock ? *options.clock : ownClock_), timers(options.timers ? *options.timers : ownTimers_) {
        if (options.makeApp) makeApp();
    }

    // Every fake the fixture has, for an editor state.
    EditorServices editorServices() {
        return EditorServices{&clock, &timers, &players, &transcription, &processing, &waveforms, &analytics};
    }

    // Every fake the fixture has, for an application state over `recordingCoordinator`.
    AppStateServices appServices(std::unique_ptr<RecordingCoordinator> recordingCoordinator) {
        AppStateServices services;
        services.recordingCoordinator = std::move(recordingCoordinator);
        services.editor = editorServices();
        services.analytics = &analytics;
        services.countdownOverlay = &countdown;
        services.regionHighlight = &highlight;
        services.drawingOverlay = &drawing;
        services.instantPreview = &preview;
        services.sounds = &sounds;
        services.timers = &timers;
        services.filePanels = &panels;
        services.folders = &privateFolders;
        return services;
    }

    // A new application state over a new fake coordinator, reading the preferences stored now.
    void makeApp() {
        app.reset();
        auto fake = std::make_unique<FakeRecordingCoordinator>();
        FakeRecordingCoordinator* made = fake.get();
        makeApp(appServices(std::move(fake)));
        coordinator = made;
    }

    void makeApp(AppStateServices services) {
        app.reset();
        coordinator = nullptr;
        app = std::make_unique<AppState>(preferences(), std::move(services));
    }

    EditorState& editor() { return app->editorState(); }

    // An editor state of its own over every fake, holding knownDocument() (see KnownDocument.h):
    // six layers, an hour's timeline with clips and cursor events, a padded background and cursor
    // settings, for the panels' tests.
    std::unique_ptr<EditorState> editorWithKnownValues() {
        auto editor = std::make_unique<EditorState>(preferences(), editorServices());
        editor->setDocument(knownDocument(resources / "media"));
        editor->setPlayhead(KnownDocument::kPlayhead);
        return editor;
    }

    // A file that exists.
    std::filesystem::path fileURL(const std::string& name, const std::string& content = "x") {
        const auto path = resources / name;
        std::ofstream(path) << content;
        return path;
    }

    // A session with one 1920 x 1080 display and a microphone file.
    RecordingSession screenSession(double duration = 10) {
        RecordingSession s;
        s.capturedSources.push_back(source(CapturedSourceType::screen, 1920, 1080));
        s.capturedSources.back().fileURL = fileURL("screen.mov");
        s.duration = duration;
        s.microphoneAudioURL = fileURL("mic.m4a");
        return s;
    }

    void advance(std::chrono::nanoseconds by) { timers.advance(by); }

    // Turns the event loop until no save runs (a save copies its media on a worker), bounded.
    void awaitSave() {
        const QDeadlineTimer bound(60'000);
        while (app->isSaving() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

}  // namespace zelvo::testing
