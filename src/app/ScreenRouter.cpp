#include "app/ScreenRouter.h"

#include "app/UnsavedChanges.h"

// SignInView.h holds a QPointer to the e-mail link view, which needs the complete type.
#include "accounts/views/EmailLinkView.h"
#include "accounts/views/SignInView.h"
#include "app/AccountServices.h"
#include "app/AppVersion.h"
#include "app/ForceUpdateView.h"
#include "app/OnboardingView.h"
#include "app/PermissionsPopover.h"
#include "app/RootView.h"
#include "app/ServiceGraph.h"
#include "editor/shell/EditorView.h"
#include "instant/InstantResultView.h"
#include "instant/InstantSetupView.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/RecordingBarView.h"
#include "state/AppState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace zelvo {
namespace {

QSize placeholderSize(RootScreen screen) {
    switch (screen) {
        case RootScreen::floatingBar:
        case RootScreen::countdownBar:
        case RootScreen::recordingBar:
            return {560, 96};
        case RootScreen::instantSetup:
            return {480, 600};
        case RootScreen::instantResult:
            return {420, 320};
        default:
            return {1100, 700};
    }
}

}  // namespace

ScreenRouter::ScreenRouter(ScreenParts parts, ScreenActions actions, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), actions_(std::move(actions)) {}

QWidget* ScreenRouter::make(RootScreen screen, QWidget* parent) {
    const AppVersion version = AppVersion::current();
    AccountServices& accounts = parts_.accounts;
    AppState& state = parts_.services.state();
    switch (screen) {
        case RootScreen::forceUpdate: {
            ForceUpdateActions actions;
            actions.updateFeed = [&accounts] { return QString::fromStdString(accounts.cloud().updateFeedUrl); };
            actions.checkForUpdates = [&accounts] { accounts.updates.updaterController().checkForUpdates(); };
            actions.downloadPage = QString::fromStdString(accounts.cloud().downloadPageUrl);
            actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
            actions.quit = actions_.quit;
            auto* view = new ForceUpdateView(accounts.analytics, std::move(actions), version, parent);
            view->setUpdateMessage(QString::fromStdString(state.updateMessage()));
            connect(&state, &AppState::updateMessageChanged, view, [&state, view] {
                view->setUpdateMessage(QString::fromStdString(state.updateMessage()));
            });
            return view;
        }
        case RootScreen::signIn:
            return new SignInView(accounts.account, accounts.analytics, state,
                                  SignInVersion{version.shortVersion, version.build}, parent);
        case RootScreen::onboarding:
            return new OnboardingView(
                PermissionServices{accounts.analytics, parts_.probes, parts_.privacy, parts_.timers}, parts_.defaults,
                version, [&state] { state.setHasCompletedOnboarding(true); }, parent);
        case RootScreen::black:
            return nullptr;
        case RootScreen::editor:
        case RootScreen::editorWithExport: {
            EditorShellServices services;
            services.timers = &parts_.timers;
            services.exports = &parts_.services.exports();
            services.panels = &parts_.services.panelRegistry();
            services.panelServices = PanelServices{&parts_.services.mediaChooser(), &parts_.services.thumbnails(),
                                                         &parts_.services.wallpapers()};
            services.parts = parts_.editorParts;
            UnsavedChanges& unsaved = parts_.services.unsaved();
            services.hasUnsavedChanges = [&unsaved] { return unsaved.hasUnsavedChanges(); };
            return new EditorView(state, std::move(services), parent);
        }
        case RootScreen::instantSetup:
            return makeInstantSetup(parent);
        case RootScreen::instantResult:
            return makeInstantResult(parent);
        case RootScreen::floatingBar:
        case RootScreen::countdownBar:
        case RootScreen::recordingBar:
            if (QWidget* bar = makeRecordingScreen(screen, parent)) return bar;
            break;
        default:
            break;
    }
    return new PhasePlaceholder(QString::fromLatin1(screenName(screen)), placeholderSize(screen), parent);
}

QWidget* ScreenRouter::makeRecordingScreen(RootScreen screen, QWidget* parent) {
    AppState& state = parts_.services.state();
    auto* coordinator = dynamic_cast<DesktopRecordingCoordinator*>(&state.recordingCoordinator());
    if (coordinator == nullptr) return nullptr;
    const AppVersion version = AppVersion::current();
    AccountServices& accounts = parts_.accounts;
    const PrivacySettings& privacy = parts_.privacy;
    RecordingUiServices services;
    services.state = &state;
    services.coordinator = coordinator;
    services.defaults = &parts_.defaults;
    services.timers = &parts_.timers;
    services.track = [&accounts](AnalyticsEvent event, const AnalyticsProperties& properties) {
        accounts.analytics.track(event, properties);
    };
    services.hideMainWindow = actions_.hideMainWindow;
    services.cameraBubble = parts_.controlBarSources.cameraBubble;
    services.launchWindowPicker = parts_.overlays.launchWindowPicker;
    services.launchRegionSelector = parts_.overlays.launchRegionSelector;
    services.drawing = parts_.overlays.drawingMode.get();
    if (privacy.hasPage(PrivacyPage::screenCapture))
        services.openScreenRecordingSettings = [&privacy] { privacy.open(PrivacyPage::screenCapture); };
    if (privacy.hasPage(PrivacyPage::microphone))
        services.openMicrophoneSettings = [&privacy] { privacy.open(PrivacyPage::microphone); };
    services.showPermissionsPopover = [this, &state](QWidget* anchor) {
        auto* popover = new PermissionsPopover(
            PermissionServices{parts_.accounts.analytics, parts_.probes, parts_.privacy, parts_.timers},
            [&state] {
                return ScreenPermissionFlags{state.hasScreenRecordingPermission(), state.screenPermissionStale()};
            },
            actions_.window());
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->popUp(anchor);
    };
    services.snapshots = parts_.displaySnapshots;
    services.programMenus = actions_.programMenus;
    services.shortVersion = version.shortVersion.toStdString();
    services.build = version.build.toStdString();
    services.executable = QCoreApplication::applicationFilePath().toStdString();
    if (screen == RootScreen::recordingBar) return new RecordingBarView(std::move(services), parent);
    auto* bar = new FloatingBarView(std::move(services), screen == RootScreen::countdownBar, parent);
    const auto sentAt = [](const QDateTime& timestamp) -> std::optional<std::chrono::system_clock::time_point> {
        if (!timestamp.isValid()) return std::nullopt;
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(timestamp.toMSecsSinceEpoch()));
    };
    connect(this, &ScreenRouter::launchWindowPicker, bar,
            [bar, sentAt](const QDateTime& timestamp) { bar->handleLaunchRequest(SourceTab::window, sentAt(timestamp)); });
    connect(this, &ScreenRouter::launchAreaSelector, bar,
            [bar, sentAt](const QDateTime& timestamp) { bar->handleLaunchRequest(SourceTab::area, sentAt(timestamp)); });
    return bar;
}

QWidget* ScreenRouter::makeInstantSetup(QWidget* parent) {
    AppState& state = parts_.services.state();
    const ControlBarSources& sources = parts_.controlBarSources;
    PermissionProbes& probes = parts_.probes;
    InstantSetupServices services;
    services.analytics = &parts_.accounts.analytics;
    services.camera = sources.camera;
    services.hasCamera = [&sources] { return sources.selectedCameraID && sources.selectedCameraID().has_value(); };
    services.recordingAspect = [&state] {
        const Rect area = state.recordingCoordinator().captureRect();
        if (area.size.height > 0) return area.size.width / area.size.height;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->geometry().height() > 0
                   ? double(screen->geometry().width()) / screen->geometry().height()
                   : 16.0 / 9;
    };
    services.requestScreenPermission = [&probes](QObject* context, std::function<void(bool)> done) {
        probes.probeScreen(context, [done = std::move(done)](ScreenProbe probe) { done(probe.preflightGranted); });
    };
    services.chooseImage = [](QWidget* over) -> std::optional<std::filesystem::path> {
        const QString file = QFileDialog::getOpenFileName(over, QStringLiteral("Choose Image"), QString(),
                                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif *.tiff)"));
        if (file.isEmpty()) return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };
    const QString home = QDir::homePath();
    services.wallpapers = instantWallpapers(
        {"/usr/share/backgrounds", (home + "/.local/share/backgrounds").toStdString()},
        state.editorPreferences().bundle().bundledBackgrounds());
    return new InstantSetupView(state, std::move(services), parent);
}

QWidget* ScreenRouter::makeInstantResult(QWidget* parent) {
    const ExportEffects desktop = parts_.services.desktopExportEffects({});
    InstantResultServices services;
    services.analytics = &parts_.accounts.analytics;
    services.audio = &parts_.services.audioPlayers();
    services.reveal = desktop.reveal;
    services.copyToClipboard = desktop.copyToClipboard;
    services.chooseSavePath = [](const QString& proposedName, QWidget* over) -> std::optional<std::filesystem::path> {
        QFileDialog dialog(over);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("QuickTime movie (*.mov)"), QStringLiteral("MPEG-4 movie (*.mp4)")});
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return std::filesystem::path(dialog.selectedFiles().first().toStdString());
    };
    services.confirmDiscard = [](QWidget* over) {
        QMessageBox box(over);
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("Discard this recording?"));
        box.setInformativeText(QStringLiteral("The video has not been saved. It will be deleted."));
        QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == discard;
    };
    return new InstantResultView(parts_.services.state(), std::move(services), parent);
}

}  // namespace zelvo
