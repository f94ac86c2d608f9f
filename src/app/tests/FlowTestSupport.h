#pragma once
// What the program's flows under the display share: the program's setup over the test services, and
// a wait that turns the event loop until a condition holds. (Their program lists
// XDisplayTestEnvironment.cpp, so they run on the real display when there is one.)

#include "AppTestSupport.h"
#include "app/ZelvoApplication.h"
#include "editor/canvas/CanvasView.h"
#include "editor/timeline/TimelineView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <functional>

namespace zelvo::test {

// The program as a returning user runs it, over the test services and folders, with `coordinator`;
// nothing asks before quitting and no sound is played. Callers add what their flow needs.
inline ApplicationSetup flowSetup(testing::AppTestServices& app, PermissionProbes& probes,
                                  const PrivateFolders& folders, std::unique_ptr<RecordingCoordinator> coordinator) {
    return ApplicationSetup{
        .defaults = app.defaults,
        .accounts = app.services,
        .probes = probes,
        .privacy = PrivacySettings("GNOME", [](const SettingsCommand&) { return true; }),
        .timers = QtTimerSource::shared(),
        .recordingCoordinator = std::move(coordinator),
        .askBeforeQuit = [](QuitQuestion) { return QuitAnswer::keepRunning; },
        .terminate = [] {},
        .trayAvailable = false,
        .makeAudioEngine = []() -> std::unique_ptr<AudioPlayerFactory> { return nullptr; },
        .ownApplication = OwnApplication{"zelvo", 4242},
        .clock = &app.clock,
        .folders = &folders,
    };
}

// The editor window's real canvas and timeline.
inline EditorViewParts realEditorParts() {
    return {[](EditorState& editor, QWidget* parent) -> QWidget* { return new editor::CanvasView(editor, parent); },
            [](EditorState& editor, QWidget* parent) -> QWidget* { return new editor::TimelineView(editor, parent); }};
}

inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 120000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace zelvo::test
