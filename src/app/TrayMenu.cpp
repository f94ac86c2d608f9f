#include "app/TrayMenu.h"

#include "accounts/AnalyticsService.h"
#include "app/PermissionProbes.h"
#include "app/RootRouting.h"
#include "platform/core/TimerSource.h"
#include "platform/core/UserDefaults.h"
#include "recording/RecordingSettings.h"
#include "state/AppState.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

namespace zelvo {

TrayMenu::TrayMenu(AppState& state, UserDefaults& defaults, AnalyticsService& analytics, PermissionProbes& probes,
                   TimerSource& timers, bool trayAvailable, TrayActions actions, QObject* parent)
    : QObject(parent),
      state_(state),
      defaults_(defaults),
      analytics_(analytics),
      probes_(probes),
      timers_(timers),
      trayAvailable_(trayAvailable),
      actions_(std::move(actions)),
      menu_(std::make_unique<QMenu>()) {}

TrayMenu::~TrayMenu() = default;

bool TrayMenu::isShown() const { return tray_ != nullptr && tray_->isVisible(); }

void TrayMenu::hide() {
    if (tray_ != nullptr) tray_->hide();
}

void TrayMenu::update() {
    RecordingSettings recording;
    loadRecordingSettings(defaults_, recording);
    const bool hiddenForTake = recording.hideTrayIconWhileRecording && isCapturing(state_.phase());
    const bool wanted = trayAvailable_ && defaults_.boolValue(kShowTrayIconKey, true) && !hiddenForTake;
    if (!wanted) {
        hide();
        return;
    }
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/zelvo/TrayIcon.svg")), this);
        tray_->setToolTip(QStringLiteral("Zelvo"));
        tray_->setContextMenu(menu_.get());
    }
    tray_->show();
}

void TrayMenu::rebuild() {
    QMenu& menu = *menu_;
    menu.clear();
    menu.addAction(QStringLiteral("Open Zelvo"), this, [this] {
        analytics_.track(AnalyticsEvent::menuBarOpenClicked);
        actions_.showMainWindow();
    });
    // The main menu, which only the editor's window shows as a bar.
    menu.addSeparator();
    if (actions_.programMenus)
        for (QMenu* programMenu : actions_.programMenus()) menu.addMenu(programMenu);
    const AppPhase::Kind phase = state_.phase().kind;
    if (phase != AppPhase::Kind::editing && phase != AppPhase::Kind::exporting) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Record Display"), this, [this] {
            analytics_.track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("display")}});
            recordDisplay();
        });
        menu.addAction(QStringLiteral("Record Window"), this, [this] {
            analytics_.track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("window")}});
            actions_.showMainWindow();
            afterDelay(kLaunchNoticeDelay, [this] { actions_.launchWindowPicker(QDateTime::currentDateTime()); });
        });
        menu.addAction(QStringLiteral("Record Area"), this, [this] {
            analytics_.track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("area")}});
            actions_.showMainWindow();
            afterDelay(kLaunchNoticeDelay, [this] { actions_.launchAreaSelector(QDateTime::currentDateTime()); });
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit Zelvo"), this, [this] {
        analytics_.track(AnalyticsEvent::menuBarQuitClicked);
        actions_.quit();
    });
}

void TrayMenu::recordDisplay() {
    state_.recordingCoordinator().setSourceMode(ScreenSourceKind::fullDisplay);
    actions_.showMainWindow();
    afterDelay(kDisplayRecordingDelay, [this] {
        probes_.probeScreen(this, [this](ScreenProbe probe) {
            // A take already counting down or running is left alone.
            if (probe.displays && *probe.displays > 0 && state_.phase().kind == AppPhase::Kind::setup)
                state_.startRecording();
        });
    });
}

void TrayMenu::afterDelay(std::chrono::milliseconds delay, std::function<void()> run) {
    delays_.push_back(timers_.start(delay, TimerRepeat::once, std::move(run)));
}

}  // namespace zelvo
