#include "app/WindowPresence.h"

#include "app/AccountServices.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/TimerSource.h"
#include "state/AppState.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <utility>

namespace zelvo {

WindowPresence::WindowPresence(MainWindow& window, AppState& state, AccountServices& accounts,
                               PermissionProbes& probes, TimerSource& timers,
                               const ControlBarSources& controlBarSources, QObject* parent)
    : QObject(parent),
      window_(window),
      state_(state),
      accounts_(accounts),
      probes_(probes),
      timers_(timers),
      controlBarSources_(controlBarSources) {
    connect(&window_, &MainWindow::shown, this, &WindowPresence::shown);
}

WindowPresence::~WindowPresence() = default;

void WindowPresence::showFirst() {
    centreOnScreen();
    window_.show();
}

void WindowPresence::screenChanged(RootScreen screen) {
    const bool opens =
        screen == RootScreen::signIn || screen == RootScreen::onboarding || screen == RootScreen::floatingBar;
    if (!opens || !openedScreens_.insert(screen).second) return;
    afterDelay(kPlacementDelay, [this] {
        if (window_.isVisible() && window_.appliedStyle().level == WindowLevel::floating) centreOnScreen();
    });
}

void WindowPresence::afterDelay(std::chrono::milliseconds delay, std::function<void()> run) {
    delays_.push_back(timers_.start(delay, TimerRepeat::once, std::move(run)));
}

void WindowPresence::centreOnScreen() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window_.centreOn(*screen);
}

void WindowPresence::shown() {
    if (!sourcesFollowWindow_) {
        log("[AppDelegate] Control bar sources follow the main window from now on");
        sourcesFollowWindow_ = true;
    }
    afterDelay(kFrontingDelay, [this] {
        if (!window_.isVisible()) return;
        const WindowStyle& style = window_.appliedStyle();
        if (std::exchange(firstPlacement_, false) && style.level != WindowLevel::normal) {
            centreOnScreen();
        } else if (style.level == WindowLevel::normal) {
            // A document window keeps its place and its maximized state; it only comes back whole.
            window_.keepWholeOnScreen();
        }
        window_.raise();
        window_.activateWindow();
    });
    checkScreenPermission();
    accounts_.account.restoreSession(state_);
    permissionTimer_ = timers_.start(kPermissionInterval, TimerRepeat::repeating, [this] {
        checkScreenPermission();
        if (state_.phase().kind != AppPhase::Kind::setup) permissionTimer_.reset();
    });
    checkVersionGate();
}

void WindowPresence::checkScreenPermission() {
    probes_.probeScreen(this, [this](ScreenProbe probe) {
        const ScreenPermissionFlags next = applyScreenProbe(
            {state_.hasScreenRecordingPermission(), state_.screenPermissionStale()}, probe);
        if (next.hasScreenRecordingPermission != state_.hasScreenRecordingPermission())
            state_.setHasScreenRecordingPermission(next.hasScreenRecordingPermission);
        if (next.screenPermissionStale != state_.screenPermissionStale())
            state_.setScreenPermissionStale(next.screenPermissionStale);
    });
}

QCoro::Task<void> WindowPresence::checkVersionGate() {
    const QPointer<WindowPresence> self(this);
    co_await accounts_.remoteConfig.checkVersionRequirement();
    if (!self || !accounts_.remoteConfig.isUpdateRequired()) co_return;
    state_.setIsUpdateRequired(true);
    state_.setUpdateMessage(accounts_.remoteConfig.updateMessage().toStdString());
}

void WindowPresence::show() {
    if (sourcesFollowWindow_ && state_.phase().kind == AppPhase::Kind::setup) restartControlBarSources();
    accounts_.analytics.track(AnalyticsEvent::menuBarWindowShown);
    afterDelay(kPlacementDelay, [this] {
        window_.show();
        window_.raise();
        window_.activateWindow();
        window_.keepWholeOnScreen();
    });
}

void WindowPresence::hide() {
    if (!window_.isVisible()) return;
    if (sourcesFollowWindow_ && state_.phase().kind == AppPhase::Kind::setup) stopControlBarSources();
    window_.hide();
    accounts_.analytics.track(AnalyticsEvent::menuBarWindowHidden);
}

void WindowPresence::restartControlBarSources() {
    const ControlBarSources& sources = controlBarSources_;
    const std::optional<std::string> cameraID =
        sources.selectedCameraID ? sources.selectedCameraID() : std::optional<std::string>();
    if (sources.camera && cameraID) {
        const std::vector<VideoDevice>& cameras = sources.camera->availableCameras();
        const auto camera = std::find_if(cameras.begin(), cameras.end(), [&](const VideoDevice& device) {
            return device.uniqueID == *cameraID;
        });
        // A chosen camera that is no longer there is passed over.
        if (camera != cameras.end()) {
            const QPointer<WindowPresence> self(this);
            sources.camera->startPreview(*camera).then(
                [self] {
                    if (!self || !self->controlBarSources_.cameraBubble) return;
                    self->afterDelay(kCameraBubbleDelay, [self] {
                        if (self && self->controlBarSources_.cameraBubble)
                            self->controlBarSources_.cameraBubble(true);
                    });
                },
                [](const std::exception& error) { log("[MenuBar] Camera restart failed: ", userFacingText(error, error.what())); });
        }
    }
    if (sources.microphone && sources.microphone->selectedInput()) sources.microphone->startLevelMonitoring();
}

void WindowPresence::stopControlBarSources() {
    const ControlBarSources& sources = controlBarSources_;
    if (sources.camera) sources.camera->stopPreview();
    if (sources.cameraBubble) sources.cameraBubble(false);
    if (sources.microphone) sources.microphone->stopLevelMonitoring();
}

}  // namespace zelvo
