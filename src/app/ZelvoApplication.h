#pragma once
// The program's composition root: start-up (analytics, "App Launched"), the single application
// state, the main window and its menu, the tray item, the settings window, what happens each time
// the main window is shown (fronting, screen probe, session restore, re-probe timer, version gate),
// incoming URLs and documents, the menu commands and the one path by which the program quits.
// Thread: main thread.

#include "app/AppCommands.h"
#include "app/CaptureAdapters.h"
#include "app/FileDialogPanels.h"
#include "app/OpenRequest.h"
#include "app/PermissionProbes.h"
#include "app/PrivacySettings.h"
#include "app/RegionHighlightPanels.h"
#include "app/RootRouting.h"
#include "app/SynthesizedSystemSounds.h"
#include "capture/WindowInfo.h"
#include "editor/shell/BackgroundExport.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/shell/EditorShellServices.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/capture/ScreenContent.h"
#include "platform/cloud/AnalyticsClient.h"
#include "recording/RecordingCoordinator.h"
#include "recording_ui/RecordingUiServices.h"
#include "state/RecordingOverlays.h"
#include "transcription/TranscriptionService.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <set>

class QMenu;
class QSystemTrayIcon;

namespace zelvo {

class AccountServices;
class InstantPreviewPanel;
class AppState;
class AudioService;
class CameraService;
class Clock;
class SettingsFileWatch;
class SpeechModels;
class MainWindow;
class RootView;
class SettingsWindow;
class AudioPlayer;
class DesktopNotifier;
class FileReveal;
class TimerHandle;
class TimerSource;
class UnsavedChanges;
class UserDefaults;

enum class QuitQuestion { exportInProgress, recordingInProgress, unsavedChanges };
// `saveAndQuit` answers only the unsaved-changes question: the project is saved, then the program ends.
// The same question is asked before another project takes the open one's place: `quit` then goes on
// without saving, `saveAndQuit` saves first and `keepRunning` leaves the open project as it is.
enum class QuitAnswer { keepRunning, quit, saveAndQuit };
// Who asks the program to end: the user (menu, tray, forced-update screen) is asked about a running
// export or take; the system (a termination signal, the end of the session) is not, since nobody may
// be there to answer: the take is stopped and kept, an export is cancelled.
enum class QuitOrigin { user, system };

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

class ZelvoApplication final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kShowMenuBarIconKey = "showMenuBarIcon";
    static constexpr std::chrono::milliseconds kFrontingDelay{300};
    static constexpr std::chrono::milliseconds kPermissionInterval{2000};
    static constexpr std::chrono::milliseconds kPlacementDelay{100};
    static constexpr std::chrono::milliseconds kLaunchNoticeDelay{300};
    static constexpr std::chrono::milliseconds kDisplayRecordingDelay{400};
    static constexpr std::chrono::milliseconds kCameraBubbleDelay{250};

    explicit ZelvoApplication(ApplicationSetup setup, QObject* parent = nullptr);
    ~ZelvoApplication() override;

    // The once-per-process start-up, then shows the main window.
    void start();
    // The short sounds the program plays (the countdown, the canvas's clicks).
    SystemSounds& sounds() { return sounds_; }

    AppState& appState() const { return *state_; }
    MainWindow& mainWindow() const { return *window_; }
    RootView& rootView() const { return *root_; }
    QMenu& trayMenu() const { return *trayMenu_; }
    bool isTrayShown() const;
    bool isPermissionTimerRunning() const { return permissionTimer_ != nullptr; }
    RegionHighlightPanels& regionHighlight() { return regionHighlight_; }
    BackgroundExport& backgroundExport() const { return *exports_; }
    bool hasUnsavedChanges() const;
    FileDialogPanels& filePanels() { return panels_; }

    // URLs and documents from the command line, a later launch or the desktop.
    void openUrls(const QList<QUrl>& urls);
    void handleOpenUrl(const QUrl& url);
    void openProjectFile(const QUrl& url);

    void runCommand(AppCommand command);
    // Every way of quitting ends here. A running take is stopped and kept first and the program
    // ends once the stop is over; the user is asked before that and before cancelling an export.
    void requestQuit(QuitOrigin origin = QuitOrigin::user);
    // The desktop session is ending: quits as the system asks. True while a take is still being
    // finished, so that the session should wait.
    bool endSession();

    void showMainWindow();
    void hideMainWindow();
    void checkScreenPermission();
    QCoro::Task<void> checkVersionGate();

signals:
    void menuBarLaunchWindowPicker(const QDateTime& timestamp);
    void menuBarLaunchAreaSelector(const QDateTime& timestamp);

private:
    QWidget* makeScreen(RootScreen screen, QWidget* parent);
    // The recording bars of the desktop coordinator; none for another coordinator.
    QWidget* makeRecordingScreen(RootScreen screen, QWidget* parent);
    void onWindowShown();
    void centreWindowOnScreen();
    void rebuildTrayMenu();
    void updateTray();
    // The project's name with the modified mark while the editor shows, else the program's name.
    void updateWindowTitle();
    void restartControlBarSources();
    void stopControlBarSources();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    QCoro::Task<void> completeEmailLink(std::string link);
    // Opens the package at `path` in the editor once the open project may be replaced.
    void loadProject(const std::string& path);
    void replaceWithProject(const std::string& path);
    void startSelfRecord();
    void recordDisplayFromTray();
    void openPendingDocuments();
    void lookForUnfinishedTakes();
    // What saves and exports killed in an earlier run left, as their journal names it.
    void removeLeftoversOfKilledWrites();
    void finishQuit();
    ExportEffects desktopExportEffects(ExportEffects given);
    QWidget* makeInstantSetup(QWidget* parent);
    QWidget* makeInstantResult(QWidget* parent);
    void playCompletionSound();
    // Runs `replace` at once, or after asking about unsaved changes (and saving, when asked to).
    void askBeforeReplacingProject(std::function<void()> replace);
    // Saves the project, with the save panel when it has no location yet, then runs `next` if
    // nothing is left unsaved; a failed or cancelled save runs nothing.
    QCoro::Task<void> saveThen(std::function<void()> next);

    UserDefaults& defaults_;
    AccountServices& accounts_;
    PermissionProbes& probes_;
    PrivacySettings privacy_;
    TimerSource& timers_;
    std::function<QuitAnswer(QuitQuestion)> askBeforeQuit_;
    std::function<void()> terminate_;
    bool trayAvailable_ = false;
    std::function<void(const CaptureWindow&)> recordWindow_;
    ControlBarSources controlBarSources_;
    OwnApplication own_;
    FileDialogPanels panels_;
    PanelRegistry panelRegistry_;
    kit::FileDialogMediaChooser mediaChooser_;
    kit::MediaChooser* chooser_ = &mediaChooser_;
    kit::ThumbnailLoader thumbnails_;
    CaptureAudioProcessing audioProcessing_;
    CaptureWaveformSource waveforms_;
    DeferredAudioPlayers audioPlayers_;
    const PrivateFolders& folders_;
    SynthesizedSystemSounds sounds_;
    RegionHighlightPanels regionHighlight_;
    std::unique_ptr<InstantPreviewPanel> instantPreview_;
    std::unique_ptr<SettingsFileWatch> settingsWatch_;

    std::unique_ptr<TranscriptionServiceFactory> transcription_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<UnsavedChanges> unsaved_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<FileReveal> reveal_;
    std::unique_ptr<BackgroundExport> exports_;
    std::unique_ptr<AudioPlayer> completionSound_;
    EditorViewParts editorParts_;
    std::shared_ptr<ScreenCapture> displaySnapshots_;
    RecordingOverlayHooks overlays_;
    std::unique_ptr<MainWindow> window_;
    RootView* root_ = nullptr;
    std::unique_ptr<QMenu> trayMenu_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<SettingsWindow> settings_;
    bool menuBarSetUp_ = false;
    bool started_ = false;
    bool firstPlacement_ = true;  // the first show's window is centred once the WM has placed it
    std::set<RootScreen> openedScreens_;  // the screens shown so far in this run
    bool quitAfterStop_ = false;
    bool quitting_ = false;
    bool systemQuitRequested_ = false;
    std::unique_ptr<TimerHandle> permissionTimer_;
    std::vector<std::unique_ptr<TimerHandle>> delays_;
    // Documents that arrived during a countdown or a recording; opened once it has ended.
    QList<QUrl> pendingDocuments_;
    QFuture<void> leftoversRemoved_;
};

}  // namespace zelvo
