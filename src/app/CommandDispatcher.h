#pragma once
// What each menu command does, once the phase allows it: the program's windows, the project and
// preset flows, the edit commands handed to the focused control, the takes. Thread: main thread.

#include "app/AppCommands.h"
#include "capture/WindowInfo.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

namespace zelvo {

class AccountServices;
class AppState;
class PermissionProbes;
class QuitFlow;
class SettingsWindow;
struct CaptureWindow;

struct CommandTargets {
    AppState& state;
    AccountServices& accounts;
    PermissionProbes& probes;
    QuitFlow& quit;
    // The main window: the about box and the settings window show over it; minimize and zoom act on it.
    QWidget& window;
    // This program as the window list sees it, to record its own window.
    OwnApplication own;
    // Points the coordinator at one window to record; without it only the kind of source is set.
    std::function<void(const CaptureWindow&)> recordWindow{};
};

class CommandDispatcher final : public QObject {
    Q_OBJECT
public:
    explicit CommandDispatcher(CommandTargets targets, QObject* parent = nullptr);

    // A command the phase rules out does nothing: the menu disables it, a shortcut may slip through.
    void run(AppCommand command);

private:
    void showSettings();
    void startSelfRecord();

    CommandTargets targets_;
    QPointer<SettingsWindow> settings_;
};

}  // namespace zelvo
