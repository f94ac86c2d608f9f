#pragma once
// An application state over fakes of every neighbouring service, a manual clock and manual timers,
// for the application-state tests.

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include "accounts/AnalyticsService.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/AppState.h"
#include "state/testing/FakeAudioPlayer.h"
#include "state/testing/FakeAudioProcessing.h"
#include "state/testing/FakeRecordingCoordinator.h"
#include "state/testing/FakeRecordingOverlays.h"
#include "state/testing/FakeTranscriptionService.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/tests/ServiceTestSupport.h"
#include "state/tests/StateFixture.h"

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

struct AppFixture : StateFixture {
    ManualClock clock;
    ManualTimerSource timers{clock};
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
    FakeRecordingCoordinator* coordinator = nullptr;
    std::unique_ptr<AppState> app;

    AppFixture() { makeApp(); }

    EditorServices editorServices() {
        return EditorServices{&clock, &timers, &players, &transcription, &processing, &waveforms, &analytics};
    }

    void makeApp() {
        app.reset();
        auto fake = std::make_unique<FakeRecordingCoordinator>();
        coordinator = fake.get();
        AppStateServices services;
        services.recordingCoordinator = std::move(fake);
        services.editor = editorServices();
        services.analytics = &analytics;
        services.countdownOverlay = &countdown;
        services.regionHighlight = &highlight;
        services.drawingOverlay = &drawing;
        services.instantPreview = &preview;
        services.sounds = &sounds;
        services.timers = &timers;
        services.filePanels = &panels;
        app = std::make_unique<AppState>(preferences(), std::move(services));
    }

    EditorState& editor() { return app->editorState(); }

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
        while (app->saveProgress() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

}  // namespace zelvo::testing
