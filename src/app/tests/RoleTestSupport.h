#pragma once
// An application state over a fake coordinator and fake file panels, beside the test account
// services, for the tests of the shell's roles one at a time. Thread: the test's thread.

#include "AppTestSupport.h"
#include "app/ApplicationSetup.h"
#include "state/AppState.h"
#include "state/testing/FakeFilePanels.h"
#include "state/testing/FakeRecordingCoordinator.h"

#include <QtCore/QCoreApplication>

#include <filesystem>
#include <memory>

namespace zelvo::testing {

struct RoleParts {
    AppTestServices app;
    std::filesystem::path root = app.dir.path().toStdString();
    PrivateFolders folders{PrivateFolderRoots{root / "tmp", root / "support", root / "logs", {}}};
    FakeFilePanels panels;
    FakeRecordingCoordinator* coordinator = nullptr;
    std::unique_ptr<AppState> state = makeState();

    std::unique_ptr<AppState> makeState() {
        auto fake = std::make_unique<FakeRecordingCoordinator>();
        coordinator = fake.get();
        AppStateServices services;
        services.recordingCoordinator = std::move(fake);
        services.analytics = &app.services.analytics;
        services.timers = &app.timers;
        services.filePanels = &panels;
        services.folders = &folders;
        services.editor.clock = &app.clock;
        services.editor.timers = &app.timers;
        services.editor.analytics = &app.services.analytics;
        return std::make_unique<AppState>(
            EditorPreferences(app.defaults, BundleResources(root / "resources"), root / "support" / "Closing clips"),
            std::move(services));
    }
};

// The setup the program's services are built over, on the test's stores and fakes, with an audio
// engine that counts its making and fails.
struct GraphParts {
    ShellParts shell;
    int audioEngines = 0;
    FakeRecordingCoordinator* coordinator = nullptr;

    ApplicationSetup setup() {
        auto fake = std::make_unique<FakeRecordingCoordinator>();
        coordinator = fake.get();
        return ApplicationSetup{
            .defaults = shell.app.defaults,
            .accounts = shell.app.services,
            .probes = shell.probes,
            .privacy = PrivacySettings("GNOME", [](const SettingsCommand&) { return true; }),
            .timers = shell.app.timers,
            .recordingCoordinator = std::move(fake),
            .askBeforeQuit = {},
            .terminate = {},
            .trayAvailable = false,
            .recordWindow = {},
            .controlBarSources = {},
            .makeAudioEngine = [this]() -> std::unique_ptr<AudioPlayerFactory> {
                ++audioEngines;
                return nullptr;
            },
            .ownApplication = OwnApplication{},
            .clock = &shell.app.clock,
            .folders = &shell.folders,
            .exportEffects = {},
            .editorParts = {},
            .speechModels = {},
            .displaySnapshots = {},
            .overlays = {},
            .mediaChooser = nullptr,
        };
    }
};

inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace zelvo::testing
