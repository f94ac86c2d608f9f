#pragma once
// The tray item and its menu: shown while "showMenuBarIcon" is on and a tray exists (and, when the
// user asks, hidden during a take); the menu opens the main window, holds the program's menus and,
// outside the editor, starts a take of a display, a window or an area. Thread: main thread.

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace zelvo {

class AnalyticsService;
class AppState;
class PermissionProbes;
class TimerHandle;
class TimerSource;
class UserDefaults;

struct TrayActions {
    std::function<void()> showMainWindow;
    std::function<void()> quit;
    // The program's menus, listed under "Open Zelvo".
    std::function<std::vector<QMenu*>()> programMenus;
    // Asks the bar to open the window picker or the area selector, with when it was asked.
    std::function<void(const QDateTime&)> launchWindowPicker;
    std::function<void(const QDateTime&)> launchAreaSelector;
};

class TrayMenu final : public QObject {
    Q_OBJECT
public:
    // Stored under the name earlier versions wrote.
    static constexpr const char* kShowTrayIconKey = "showMenuBarIcon";
    static constexpr std::chrono::milliseconds kLaunchNoticeDelay{300};
    static constexpr std::chrono::milliseconds kDisplayRecordingDelay{400};

    TrayMenu(AppState& state, UserDefaults& defaults, AnalyticsService& analytics, PermissionProbes& probes,
             TimerSource& timers, bool trayAvailable, TrayActions actions, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu& menu() const { return *menu_; }
    bool isShown() const;
    // Shows or hides the item as the settings and the phase want it.
    void update();
    // The menu's entries for the current phase.
    void rebuild();
    void hide();

private:
    void recordDisplay();
    void afterDelay(std::chrono::milliseconds delay, std::function<void()> run);

    AppState& state_;
    UserDefaults& defaults_;
    AnalyticsService& analytics_;
    PermissionProbes& probes_;
    TimerSource& timers_;
    bool trayAvailable_;
    TrayActions actions_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    std::vector<std::unique_ptr<TimerHandle>> delays_;
};

}  // namespace zelvo
