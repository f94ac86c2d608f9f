#pragma once
// How the main window comes and goes: shown from the tray or a later launch at its place, fronted
// and centred as the window manager allows (a document window keeps its own frame, whole on its
// screen), and each time it is shown the screen probe, the session
// restore, the re-probe timer during setup and the version gate; the control bar's camera preview
// and microphone meter follow it during setup. Thread: main thread.

#include "app/ApplicationSetup.h"
#include "app/RootRouting.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

namespace zelvo {

class AccountServices;
class AppState;
class MainWindow;
class PermissionProbes;
class TimerHandle;
class TimerSource;

class WindowPresence final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFrontingDelay{300};
    static constexpr std::chrono::milliseconds kPermissionInterval{2000};
    static constexpr std::chrono::milliseconds kPlacementDelay{100};
    static constexpr std::chrono::milliseconds kCameraBubbleDelay{250};

    WindowPresence(MainWindow& window, AppState& state, AccountServices& accounts, PermissionProbes& probes,
                   TimerSource& timers, const ControlBarSources& controlBarSources, QObject* parent = nullptr);
    ~WindowPresence() override;

    void show();
    void hide();
    // The first window (the sign-in card or the bar) opens centred on the screen the pointer is
    // on, asked for before it is mapped and again once the window manager has placed it.
    void showFirst();
    // The sign-in card, onboarding and the bar open centred the first time each shows in a run; a
    // bar the user has moved since stays where it is after a take.
    void screenChanged(RootScreen screen);
    void checkScreenPermission();
    QCoro::Task<void> checkVersionGate();
    bool isPermissionTimerRunning() const { return permissionTimer_ != nullptr; }

private:
    void shown();
    void centreOnScreen();
    void restartControlBarSources();
    void stopControlBarSources();
    void afterDelay(std::chrono::milliseconds delay, std::function<void()> run);

    MainWindow& window_;
    AppState& state_;
    AccountServices& accounts_;
    PermissionProbes& probes_;
    TimerSource& timers_;
    const ControlBarSources& controlBarSources_;
    bool sourcesFollowWindow_ = false;
    bool firstPlacement_ = true;  // the first show's window is centred once the WM has placed it
    std::set<RootScreen> openedScreens_;  // the screens shown so far in this run
    std::unique_ptr<TimerHandle> permissionTimer_;
    std::vector<std::unique_ptr<TimerHandle>> delays_;
};

}  // namespace zelvo
