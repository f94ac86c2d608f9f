#pragma once
// The program's composition root: builds the services, the main window and the roles over them
// (screens, URLs and documents, commands, quitting, the tray) and wires them together; and what
// happens each time the main window is shown (fronting, screen probe, session restore, re-probe
// timer, version gate). Thread: main thread.

#include "app/AppCommands.h"
#include "app/ApplicationSetup.h"
#include "app/QuitFlow.h"
#include "app/RegionHighlightPanels.h"
#include "app/RootRouting.h"
#include "app/ServiceGraph.h"
#include "app/SynthesizedSystemSounds.h"
#include "app/TrayMenu.h"
#include "app/WindowPresence.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMenu;

namespace zelvo {

class AppState;
class CommandDispatcher;
class MainWindow;
class OpenRouter;
class RootView;
class ScreenRouter;
class SettingsFileWatch;

class ZelvoApplication final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kShowTrayIconKey = TrayMenu::kShowTrayIconKey;
    static constexpr std::chrono::milliseconds kFrontingDelay = WindowPresence::kFrontingDelay;
    static constexpr std::chrono::milliseconds kPermissionInterval = WindowPresence::kPermissionInterval;
    static constexpr std::chrono::milliseconds kPlacementDelay = WindowPresence::kPlacementDelay;
    static constexpr std::chrono::milliseconds kLaunchNoticeDelay = TrayMenu::kLaunchNoticeDelay;
    static constexpr std::chrono::milliseconds kDisplayRecordingDelay = TrayMenu::kDisplayRecordingDelay;
    static constexpr std::chrono::milliseconds kCameraBubbleDelay = WindowPresence::kCameraBubbleDelay;

    explicit ZelvoApplication(ApplicationSetup setup, QObject* parent = nullptr);
    ~ZelvoApplication() override;

    // The once-per-process start-up, then shows the main window.
    void start();
    // The short sounds the program plays (the countdown, the canvas's clicks).
    SystemSounds& sounds() { return services_.sounds(); }

    AppState& appState() const { return services_.state(); }
    MainWindow& mainWindow() const { return *window_; }
    RootView& rootView() const { return *root_; }
    QMenu& trayMenu() const { return tray_->menu(); }
    bool isTrayShown() const { return tray_->isShown(); }
    bool isPermissionTimerRunning() const;
    RegionHighlightPanels& regionHighlight() { return services_.regionHighlight(); }
    BackgroundExport& backgroundExport() const { return services_.exports(); }
    bool hasUnsavedChanges() const { return quit_->hasUnsavedChanges(); }
    FileDialogPanels& filePanels() { return services_.filePanels(); }

    // URLs and documents from the command line, a later launch or the desktop.
    void openUrls(const QList<QUrl>& urls);
    void handleOpenUrl(const QUrl& url);
    void openProjectFile(const QUrl& url);

    void runCommand(AppCommand command);
    // Every way of quitting ends here (see QuitFlow).
    void requestQuit(QuitOrigin origin = QuitOrigin::user);
    // The desktop session is ending: quits as the system asks. True while a take is still being
    // finished, so that the session should wait.
    bool endSession();

    void showMainWindow();
    void hideMainWindow();
    void checkScreenPermission();
    QCoro::Task<void> checkVersionGate();

signals:
    void trayLaunchWindowPicker(const QDateTime& timestamp);
    void trayLaunchAreaSelector(const QDateTime& timestamp);

private:
    void onPhaseChanged();
    // The project's name with the modified mark while the editor shows, else the program's name.
    void updateWindowTitle();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    void lookForUnfinishedTakes();
    // What saves and exports killed in an earlier run left, as their journal names it.
    void removeLeftoversOfKilledWrites();

    UserDefaults& defaults_;
    AccountServices& accounts_;
    PermissionProbes& probes_;
    PrivacySettings privacy_;
    TimerSource& timers_;
    std::function<void()> terminate_;
    ControlBarSources controlBarSources_;
    RecordingOverlayHooks overlays_;
    ServiceGraph services_;
    std::unique_ptr<SettingsFileWatch> settingsWatch_;
    std::unique_ptr<MainWindow> window_;
    RootView* root_ = nullptr;
    std::unique_ptr<QuitFlow> quit_;
    std::unique_ptr<OpenRouter> open_;
    std::unique_ptr<CommandDispatcher> commands_;
    std::unique_ptr<ScreenRouter> screens_;
    std::unique_ptr<TrayMenu> tray_;
    std::unique_ptr<WindowPresence> presence_;
    bool started_ = false;
    QFuture<void> leftoversRemoved_;
};

}  // namespace zelvo
