#pragma once
// The program's composition root: start-up (analytics, "App Launched"), the single application
// state, the main window and its menu, the tray item, the settings window, what happens each time
// the main window is shown (fronting, screen probe, session restore, re-probe timer, version gate),
// incoming URLs and documents, the menu commands and the one path by which the program quits.
// Thread: main thread.

#include "app/AppCommands.h"
#include "app/FileDialogPanels.h"
#include "app/OpenRequest.h"
#include "app/PermissionProbes.h"
#include "app/PrivacySettings.h"
#include "app/RootRouting.h"
#include "platform/cloud/AnalyticsClient.h"
#include "recording/RecordingCoordinator.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace zelvo {

class AccountServices;
class AppState;
class MainWindow;
class RootView;
class SettingsWindow;
class TimerHandle;
class TimerSource;
class UserDefaults;

enum class QuitQuestion { exportInProgress, recordingInProgress };
enum class QuitAnswer { keepRunning, quit };

struct ApplicationSetup {
    UserDefaults& defaults;
    AccountServices& accounts;
    PermissionProbes& probes;
    PrivacySettings privacy;
    TimerSource& timers;
    std::unique_ptr<RecordingCoordinator> recordingCoordinator;
    // Asks before quitting; a message box unless a test answers.
    std::function<QuitAnswer(QuitQuestion)> askBeforeQuit;
    // Ends the process's event loop; QCoreApplication::quit unless a test watches.
    std::function<void()> terminate;
    // Whether a tray exists on this desktop; QSystemTrayIcon's answer unless a test says.
    std::optional<bool> trayAvailable;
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

    explicit ZelvoApplication(ApplicationSetup setup, QObject* parent = nullptr);
    ~ZelvoApplication() override;

    // The once-per-process start-up, then shows the main window.
    void start();

    AppState& appState() const { return *state_; }
    MainWindow& mainWindow() const { return *window_; }
    RootView& rootView() const { return *root_; }
    QMenu& trayMenu() const { return *trayMenu_; }
    bool isTrayShown() const;
    bool isPermissionTimerRunning() const { return permissionTimer_ != nullptr; }

    // URLs and documents from the command line, a later launch or the desktop.
    void openUrls(const QList<QUrl>& urls);
    void handleOpenUrl(const QUrl& url);
    void openProjectFile(const QUrl& url);

    void runCommand(AppCommand command);
    // Every way of quitting ends here: an export or a recording in progress asks first.
    void requestQuit();

    void showMainWindow();
    void hideMainWindow();
    void checkScreenPermission();
    QCoro::Task<void> checkVersionGate();

signals:
    void menuBarLaunchWindowPicker(const QDateTime& timestamp);
    void menuBarLaunchAreaSelector(const QDateTime& timestamp);

private:
    QWidget* makeScreen(RootScreen screen, QWidget* parent);
    void onWindowShown();
    void rebuildTrayMenu();
    void updateTray();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    QCoro::Task<void> completeEmailLink(std::string link);
    void loadProject(const std::string& path);
    void startSelfRecord();
    void recordDisplayFromTray();
    void openPendingDocuments();
    void finishQuit();

    UserDefaults& defaults_;
    AccountServices& accounts_;
    PermissionProbes& probes_;
    PrivacySettings privacy_;
    TimerSource& timers_;
    std::function<QuitAnswer(QuitQuestion)> askBeforeQuit_;
    std::function<void()> terminate_;
    bool trayAvailable_ = false;
    FileDialogPanels panels_;

    std::unique_ptr<AppState> state_;
    std::unique_ptr<MainWindow> window_;
    RootView* root_ = nullptr;
    std::unique_ptr<QMenu> trayMenu_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<SettingsWindow> settings_;
    bool menuBarSetUp_ = false;
    bool started_ = false;
    bool quitAfterStop_ = false;
    std::unique_ptr<TimerHandle> permissionTimer_;
    std::vector<std::unique_ptr<TimerHandle>> delays_;
    // Documents that arrived during a countdown or a recording; opened once it has ended.
    QList<QUrl> pendingDocuments_;
};

}  // namespace zelvo
