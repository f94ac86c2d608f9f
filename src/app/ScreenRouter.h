#pragma once
// Builds the view of each root screen over the program's services: the gate screens, the editor,
// the instant-recording cards and the recording bars. Thread: main thread.

#include "app/ApplicationSetup.h"
#include "app/RootRouting.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

namespace zelvo {

class AccountServices;
class PermissionProbes;
class ServiceGraph;
class TimerSource;
class UserDefaults;

struct ScreenParts {
    ServiceGraph& services;
    AccountServices& accounts;
    PermissionProbes& probes;
    const PrivacySettings& privacy;
    TimerSource& timers;
    UserDefaults& defaults;
    const ControlBarSources& controlBarSources;
    const RecordingOverlayHooks& overlays;
    EditorViewParts editorParts{};
    std::shared_ptr<ScreenCapture> displaySnapshots{};
};

struct ScreenActions {
    std::function<void()> quit;
    std::function<void()> hideMainWindow;
    // The main window, over which the permissions popover shows, and its menus.
    std::function<QWidget*()> window;
    std::function<std::vector<QMenu*>()> programMenus;
};

class ScreenRouter final : public QObject {
    Q_OBJECT
public:
    ScreenRouter(ScreenParts parts, ScreenActions actions, QObject* parent = nullptr);

    // The view of `screen`, or a placeholder where it has none; null for the black screen.
    QWidget* make(RootScreen screen, QWidget* parent);

signals:
    // The tray asks the bar to open the window picker or the area selector.
    void launchWindowPicker(const QDateTime& timestamp);
    void launchAreaSelector(const QDateTime& timestamp);

private:
    // The recording bars of the desktop coordinator; none for another coordinator.
    QWidget* makeRecordingScreen(RootScreen screen, QWidget* parent);
    QWidget* makeInstantSetup(QWidget* parent);
    QWidget* makeInstantResult(QWidget* parent);

    ScreenParts parts_;
    ScreenActions actions_;
};

}  // namespace zelvo
