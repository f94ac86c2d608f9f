#pragma once
// What the program is built over: the stores, the seams a test may replace and the desktop's
// parts. Thread: main thread.

#include "app/CaptureAdapters.h"
#include "app/FileDialogPanels.h"
#include "app/PermissionProbes.h"
#include "app/PrivacySettings.h"
#include "app/QuitFlow.h"
#include "capture/WindowInfo.h"
#include "editor/kit/MediaChooser.h"
#include "editor/shell/BackgroundExport.h"
#include "editor/shell/EditorShellServices.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/ScreenContent.h"
#include "recording/RecordingCoordinator.h"
#include "recording_ui/RecordingUiServices.h"
#include "state/RecordingOverlays.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelvo {

class AccountServices;
class AudioService;
class CameraService;
class Clock;
class PrivateFolders;
class SpeechModels;
class TimerSource;
class UserDefaults;

// The control bar's live camera preview and microphone meter, restarted when the main window is
// shown again during setup and stopped when it is hidden. Any part may be missing: nothing is done
// for it then.
struct ControlBarSources {
    CameraService* camera = nullptr;
    AudioService* microphone = nullptr;
    // The unique id of the chosen camera, if one is chosen.
    std::function<std::optional<std::string>()> selectedCameraID{};
    // Shows the floating camera bubble over the running preview (true) or takes it away (false).
    std::function<void(bool)> cameraBubble{};
};

// The recording's on-screen panels and choosers. A missing one is not shown, and the bar's control
// for it stays disabled.
struct RecordingOverlayHooks {
    CountdownOverlay* countdown = nullptr;
    DrawingOverlayWindow* drawing = nullptr;          // its strokes join the take at the stop
    std::shared_ptr<DrawingModeControl> drawingMode;  // the in-recording bar's drawing button
    std::function<void(std::vector<WindowInfo>, WindowChoice)> launchWindowPicker;
    std::function<void(RegionChoice)> launchRegionSelector;
};

struct ApplicationSetup {
    UserDefaults& defaults;
    AccountServices& accounts;
    PermissionProbes& probes;
    PrivacySettings privacy;
    TimerSource& timers;
    // The desktop recording engine unless a test gives one.
    std::unique_ptr<RecordingCoordinator> recordingCoordinator;
    // Asks before quitting; a message box unless a test answers.
    std::function<QuitAnswer(QuitQuestion)> askBeforeQuit;
    // Ends the process's event loop; QCoreApplication::quit unless a test watches.
    std::function<void()> terminate;
    // Whether a tray exists on this desktop; QSystemTrayIcon's answer unless a test says.
    std::optional<bool> trayAvailable;
    // Points the coordinator at one window to record; without it only the kind of source is set.
    std::function<void(const CaptureWindow&)> recordWindow{};
    ControlBarSources controlBarSources{};
    // Makes the engine of the editor's audio players, at the first player; the sound server's
    // output (or a silent one without a server) unless a test says.
    DeferredAudioPlayers::EngineMaker makeAudioEngine{};
    // This program as the window list sees it.
    OwnApplication ownApplication = OwnApplication::current();
    const Clock* clock = nullptr;             // the host clock unless a test says
    const PrivateFolders* folders = nullptr;  // the standard private folders unless a test says
    // The export's dealings with the desktop; the parts given replace the desktop's own (save panel,
    // completion sound, notification, file manager, clipboard).
    ExportEffects exportEffects{};
    // The editor window's canvas and timeline; placeholders where missing.
    EditorViewParts editorParts{};
    // What hears speech for the editor's captions; the installed engines unless a test says.
    std::shared_ptr<const SpeechModels> speechModels{};
    // The display cards' snapshots in the recording bar; plain tiles without it.
    std::shared_ptr<ScreenCapture> displaySnapshots{};
    RecordingOverlayHooks overlays{};
    // Asks for media files (the panels' pictures and movies, a missing movie to locate); the file
    // dialogs unless a test answers.
    kit::MediaChooser* mediaChooser = nullptr;
};

}  // namespace zelvo
