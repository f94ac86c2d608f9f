#include "app/ZelvoApplication.h"

// SignInView.h holds a QPointer to the e-mail link view, which needs the complete type.
#include "accounts/views/EmailLinkView.h"
#include "accounts/views/SignInView.h"
#include "accounts/views/UpdatePrompt.h"
#include "app/AccountServices.h"
#include "app/AppVersion.h"
#include "app/DesktopRecording.h"
#include "app/ForceUpdateView.h"
#include "app/FoundTakeNotice.h"
#include "app/MainWindow.h"
#include "app/OnboardingView.h"
#include "app/PermissionsPopover.h"
#include "app/ProgramSpeech.h"
#include "app/RootView.h"
#include "app/SelfRecordWindow.h"
#include "app/SettingsFileWatch.h"
#include "app/SettingsWindow.h"
#include "app/UnsavedChanges.h"
#include "instant/InstantPreviewPanel.h"
#include "instant/InstantResultView.h"
#include "instant/InstantSetupView.h"
#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/ExportView.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/panels/EditorPanels.h"
#include "editor/touch/TouchPanels.h"
#include "transcription/views/TranscriptionPanels.h"
#include "editor/shell/TopBar.h"
#include "documents/PackageFiles.h"
#include "export/ExportLeftovers.h"
#include "export/ExportService.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadReaper.h"
#include "platform/core/TimerSource.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WriteJournal.h"
#include "platform/media/PartialFileName.h"
#include "platform/ui/DesktopNotifier.h"
#include "platform/ui/FileReveal.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording/RecordingSettings.h"
#include "recording/TakeRecord.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/RecordingBarView.h"
#include "state/AppState.h"
#include "state/ProjectService.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <utility>

namespace zelvo {
namespace {

std::string errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return own->description();
    return error.what();
}

QuitAnswer askWithMessageBox(QuitQuestion question) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    QPushButton* keep = nullptr;
    QPushButton* quit = nullptr;
    if (question == QuitQuestion::unsavedChanges) {
        box.setText(QStringLiteral("Do you want to save the changes to this project?"));
        box.setInformativeText(QStringLiteral("Your changes will be lost if you don't save them."));
        QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        quit = box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
        keep = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        if (box.clickedButton() == save) return QuitAnswer::saveAndQuit;
        return box.clickedButton() == quit ? QuitAnswer::quit : QuitAnswer::keepRunning;
    }
    if (question == QuitQuestion::exportInProgress) {
        box.setText(QStringLiteral("Export in Progress"));
        box.setInformativeText(
            QStringLiteral("A video is still rendering. Quitting now will cancel the export. Are you sure?"));
        keep = box.addButton(QStringLiteral("Keep Rendering"), QMessageBox::RejectRole);
        quit = box.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    } else {
        box.setText(QStringLiteral("Recording in Progress"));
        box.setInformativeText(
            QStringLiteral("Quitting now will stop the recording. The recording is kept, and Zelvo quits "
                           "once it has stopped."));
        keep = box.addButton(QStringLiteral("Keep Recording"), QMessageBox::RejectRole);
        quit = box.addButton(QStringLiteral("Stop and Quit"), QMessageBox::DestructiveRole);
    }
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == quit ? QuitAnswer::quit : QuitAnswer::keepRunning;
}

bool isCapturing(const AppPhase& phase) {
    return phase.kind == AppPhase::Kind::recording || phase.kind == AppPhase::Kind::countdown;
}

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

ZelvoApplication::ZelvoApplication(ApplicationSetup setup, QObject* parent)
    : QObject(parent),
      defaults_(setup.defaults),
      accounts_(setup.accounts),
      probes_(setup.probes),
      privacy_(std::move(setup.privacy)),
      timers_(setup.timers),
      askBeforeQuit_(setup.askBeforeQuit ? std::move(setup.askBeforeQuit) : askWithMessageBox),
      // exit, not quit: a quit request can be refused by a window that will not close, and ours hide.
      terminate_(setup.terminate ? std::move(setup.terminate) : [] { QCoreApplication::exit(0); }),
      recordWindow_(std::move(setup.recordWindow)),
      controlBarSources_(std::move(setup.controlBarSources)),
      own_(std::move(setup.ownApplication)),
      audioPlayers_(setup.makeAudioEngine
                        ? std::move(setup.makeAudioEngine)
                        : DeferredAudioPlayers::EngineMaker([]() -> std::unique_ptr<AudioPlayerFactory> {
                              return makeAudioEngine(AudioOutputChoice::Automatic);
                          })),
      folders_(setup.folders ? *setup.folders : PrivateFolders::standard()),
      sounds_(audioPlayers_, folders_) {
    trayAvailable_ = setup.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());

    const std::shared_ptr<const SpeechModels> speech =
        setup.speechModels ? setup.speechModels : installedSpeechModels();
    AppStateServices services;
    services.recordingCoordinator = setup.recordingCoordinator
                                        ? std::move(setup.recordingCoordinator)
                                        : makeDesktopRecordingCoordinator(makeProgramLiveTranscriber(speech));
    services.analytics = &accounts_.analytics;
    services.timers = &timers_;
    services.filePanels = &panels_;
    services.regionHighlight = &regionHighlight_;
    services.countdownOverlay = setup.overlays.countdown;
    services.drawingOverlay = setup.overlays.drawing;
    overlays_ = std::move(setup.overlays);
    instantPreview_ = std::make_unique<InstantPreviewPanel>();
    services.instantPreview = instantPreview_.get();
    services.sounds = &sounds_;
    services.folders = &folders_;
    services.firstVisibleWindowCenter = [this]() -> std::optional<Point> {
        if (!window_ || !window_->isVisible()) return std::nullopt;
        const QRect frame = window_->frameGeometry();
        return Point{frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0};
    };
    services.editor.clock = setup.clock ? setup.clock : &HostClock::shared();
    services.editor.timers = &timers_;
    services.editor.audioPlayers = &audioPlayers_;
    services.editor.audioProcessing = &audioProcessing_;
    services.editor.waveforms = &waveforms_;
    services.editor.analytics = &accounts_.analytics;
    transcription_ = makeProgramTranscription(speech);
    services.editor.transcription = transcription_.get();
    registerEditorPanels(panelRegistry_);
    registerInspectorPanels(panelRegistry_);
    registerTouchPanels(panelRegistry_);
    registerTranscriptionPanels(panelRegistry_);
    const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath("../share/zelvo");
    state_ = std::make_unique<AppState>(
        EditorPreferences(defaults_, BundleResources(resources.toStdString())), std::move(services));

    unsaved_ = std::make_unique<UnsavedChanges>(*state_);
    notifier_ = std::make_unique<DesktopNotifier>();
    reveal_ = std::make_unique<FileReveal>();
    exports_ = std::make_unique<BackgroundExport>(*state_, desktopExportEffects(std::move(setup.exportEffects)),
                                                  timers_);
    editorParts_ = std::move(setup.editorParts);
    displaySnapshots_ = std::move(setup.displaySnapshots);

    window_ = std::make_unique<MainWindow>();
    window_->setFrameStore(&defaults_);
    panels_.setParent(window_.get());
    window_->setCommandHandler([this](AppCommand command) { runCommand(command); });
    // Every outcome of "Check for Updates…" shows over the main window.
    new UpdatePrompt(accounts_.updates.updaterController(), window_.get());
    RootScreenFactory factory;
    factory.screen = [this](RootScreen screen, QWidget* host) { return makeScreen(screen, host); };
    factory.exportSheet = [this](QWidget* host) -> QDialog* { return new ExportView(*state_, *exports_, host); };
    if (setup.mediaChooser) chooser_ = setup.mediaChooser;
    factory.mediaChooser = chooser_;
    root_ = new RootView(*state_, std::move(factory), timers_);
    window_->setCentralWidget(root_);
    window_->applyStyle(root_->style());
    connect(root_, &RootView::windowStyleChanged, window_.get(), &MainWindow::applyStyle);
    connect(window_.get(), &MainWindow::shown, this, &ZelvoApplication::onWindowShown);
    // The sign-in card, onboarding and the bar open centred the first time each shows in a run; a
    // bar the user has moved since stays where it is after a take.
    connect(root_, &RootView::screenChanged, this, [this](RootScreen screen) {
        const bool opens = screen == RootScreen::signIn || screen == RootScreen::onboarding ||
                           screen == RootScreen::floatingBar;
        if (!opens || !openedScreens_.insert(screen).second) return;
        delays_.push_back(timers_.start(kPlacementDelay, TimerRepeat::once, [this] {
            if (window_->isVisible() && window_->appliedStyle().level == WindowLevel::floating)
                centreWindowOnScreen();
        }));
    });
    connect(state_.get(), &AppState::phaseChanged, this, [this] {
        window_->updateCommands(state_->phase());
        rebuildTrayMenu();
        if (started_) updateTray();
        updateWindowTitle();
        openPendingDocuments();
        // The floating camera belongs to setting up and recording a take; over the editor or the
        // result card it would only cover them.
        const AppPhase::Kind kind = state_->phase().kind;
        if ((kind == AppPhase::Kind::editing || kind == AppPhase::Kind::exporting ||
             kind == AppPhase::Kind::instantResult) &&
            controlBarSources_.cameraBubble)
            controlBarSources_.cameraBubble(false);
        if (quitAfterStop_ && state_->phase().kind != AppPhase::Kind::recording) {
            quitAfterStop_ = false;
            finishQuit();
        }
    });

    trayMenu_ = std::make_unique<QMenu>();
    rebuildTrayMenu();
    connect(unsaved_.get(), &UnsavedChanges::changed, this, &ZelvoApplication::updateWindowTitle);
    updateWindowTitle();

    // The tray follows "showMenuBarIcon" whoever writes it.
    settingsWatch_ = std::make_unique<SettingsFileWatch>(defaults_.file());
    connect(settingsWatch_.get(), &SettingsFileWatch::changed, this, [this] {
        if (started_) updateTray();
    });
}

ZelvoApplication::~ZelvoApplication() {
    leftoversRemoved_.waitForFinished();
    if (started_) WriteJournal::setFolder({});
    regionHighlight_.hide();
    window_.reset();
    trayMenu_.reset();
    // The threads the views let go end before the program's objects they may use: the one wait
    // of the quit.
    awaitEndings();
}

void ZelvoApplication::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    accounts_.analytics.track(event, properties);
}

void ZelvoApplication::start() {
    if (started_) return;
    started_ = true;
    removeExportLeftovers(folders_.roots().temporary);
    removeLeftoversOfKilledWrites();
    lookForUnfinishedTakes();
    accounts_.analytics.initialize();
    track(AnalyticsEvent::appLaunched);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    updateTray();
    // The first window (the sign-in card or the bar) opens centred on the screen the pointer is
    // on, asked for before it is mapped and again once the window manager has placed it.
    centreWindowOnScreen();
    window_->show();
}

void ZelvoApplication::removeLeftoversOfKilledWrites() {
    // Saves and exports record what they write in the state folder; what killed ones left, wherever
    // it lies, goes now, off the main thread (a staging package may hold gigabytes).
    const std::filesystem::path journal = folders_.roots().logs.parent_path() / "writes";
    WriteJournal::setFolder(journal);
    leftoversRemoved_ = QtConcurrent::run(
        [journal] { removeJournaledLeftovers(journal, {kStagingPackageLeftover, kPartialFileLeftover}); });
}

void ZelvoApplication::centreWindowOnScreen() {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window_->centreOn(*screen);
}

void ZelvoApplication::lookForUnfinishedTakes() {
    // The files are probed off the main thread; the notice comes back to it.
    auto* watcher = new QFutureWatcher<std::vector<RecordingSession>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        for (const RecordingSession& take : watcher->result()) {
            auto* notice = new FoundTakeNotice(
                take,
                [this](const RecordingSession& found) {
                    showMainWindow();
                    if (!state_->openFoundTake(found))
                        log("[AppDelegate] The found take was not opened: another take or project is open");
                },
                window_.get());
            notice->show();
        }
    });
    // Takes are kept in the state folder; older versions left them in the temporary one.
    watcher->setFuture(
        QtConcurrent::run([roots = folders_.takeFolders()] { return takeInUnfinishedTakes(roots); }));
}

QWidget* ZelvoApplication::makeScreen(RootScreen screen, QWidget* parent) {
    const AppVersion version = AppVersion::current();
    switch (screen) {
        case RootScreen::forceUpdate: {
            ForceUpdateActions actions;
            actions.updateFeed = [this] { return QString::fromStdString(accounts_.cloud().updateFeedUrl); };
            actions.checkForUpdates = [this] { accounts_.updates.updaterController().checkForUpdates(); };
            actions.downloadPage = QString::fromStdString(accounts_.cloud().downloadPageUrl);
            actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
            actions.quit = [this] { requestQuit(); };
            auto* view = new ForceUpdateView(accounts_.analytics, std::move(actions), version, parent);
            view->setUpdateMessage(QString::fromStdString(state_->updateMessage()));
            connect(state_.get(), &AppState::updateMessageChanged, view, [this, view] {
                view->setUpdateMessage(QString::fromStdString(state_->updateMessage()));
            });
            return view;
        }
        case RootScreen::signIn:
            return new SignInView(accounts_.account, accounts_.analytics, *state_,
                                  SignInVersion{version.shortVersion, version.build}, parent);
        case RootScreen::onboarding:
            return new OnboardingView(
                PermissionServices{accounts_.analytics, probes_, privacy_, timers_}, defaults_, version,
                [this] { state_->setHasCompletedOnboarding(true); }, parent);
        case RootScreen::black:
            return nullptr;
        case RootScreen::editor:
        case RootScreen::editorWithExport: {
            EditorShellServices services;
            services.timers = &timers_;
            services.exports = exports_.get();
            services.panels = &panelRegistry_;
            services.panelServices = PanelServices{chooser_, &thumbnails_};
            services.parts = editorParts_;
            return new EditorView(*state_, std::move(services), parent);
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

QWidget* ZelvoApplication::makeRecordingScreen(RootScreen screen, QWidget* parent) {
    auto* coordinator = dynamic_cast<DesktopRecordingCoordinator*>(&state_->recordingCoordinator());
    if (coordinator == nullptr) return nullptr;
    const AppVersion version = AppVersion::current();
    RecordingUiServices services;
    services.state = state_.get();
    services.coordinator = coordinator;
    services.defaults = &defaults_;
    services.timers = &timers_;
    services.track = [this](AnalyticsEvent event, const AnalyticsProperties& properties) { track(event, properties); };
    services.hideMainWindow = [this] { hideMainWindow(); };
    services.cameraBubble = controlBarSources_.cameraBubble;
    services.launchWindowPicker = overlays_.launchWindowPicker;
    services.launchRegionSelector = overlays_.launchRegionSelector;
    services.drawing = overlays_.drawingMode.get();
    if (privacy_.hasPage(PrivacyPage::screenCapture))
        services.openScreenRecordingSettings = [this] { privacy_.open(PrivacyPage::screenCapture); };
    if (privacy_.hasPage(PrivacyPage::microphone))
        services.openMicrophoneSettings = [this] { privacy_.open(PrivacyPage::microphone); };
    services.showPermissionsPopover = [this](QWidget* anchor) {
        auto* popover = new PermissionsPopover(
            PermissionServices{accounts_.analytics, probes_, privacy_, timers_},
            [this] {
                return ScreenPermissionFlags{state_->hasScreenRecordingPermission(), state_->screenPermissionStale()};
            },
            window_.get());
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->popUp(anchor);
    };
    services.snapshots = displaySnapshots_;
    services.programMenus = [this] { return window_->menus(); };
    services.shortVersion = version.shortVersion.toStdString();
    services.build = version.build.toStdString();
    services.executable = QCoreApplication::applicationFilePath().toStdString();
    if (screen == RootScreen::recordingBar) return new RecordingBarView(std::move(services), parent);
    auto* bar = new FloatingBarView(std::move(services), screen == RootScreen::countdownBar, parent);
    const auto sentAt = [](const QDateTime& timestamp) -> std::optional<std::chrono::system_clock::time_point> {
        if (!timestamp.isValid()) return std::nullopt;
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(timestamp.toMSecsSinceEpoch()));
    };
    connect(this, &ZelvoApplication::menuBarLaunchWindowPicker, bar,
            [bar, sentAt](const QDateTime& timestamp) { bar->handleLaunchRequest(SourceTab::window, sentAt(timestamp)); });
    connect(this, &ZelvoApplication::menuBarLaunchAreaSelector, bar,
            [bar, sentAt](const QDateTime& timestamp) { bar->handleLaunchRequest(SourceTab::area, sentAt(timestamp)); });
    return bar;
}

QWidget* ZelvoApplication::makeInstantSetup(QWidget* parent) {
    InstantSetupServices services;
    services.analytics = &accounts_.analytics;
    services.camera = controlBarSources_.camera;
    services.hasCamera = [this] {
        return controlBarSources_.selectedCameraID && controlBarSources_.selectedCameraID().has_value();
    };
    services.recordingAspect = [this] {
        const Rect area = state_->recordingCoordinator().captureRect();
        if (area.size.height > 0) return area.size.width / area.size.height;
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->geometry().height() > 0
                   ? double(screen->geometry().width()) / screen->geometry().height()
                   : 16.0 / 9;
    };
    services.requestScreenPermission = [this](QObject* context, std::function<void(bool)> done) {
        probes_.probeScreen(context, [done = std::move(done)](ScreenProbe probe) { done(probe.preflightGranted); });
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
        state_->editorPreferences().bundle().bundledBackgrounds());
    return new InstantSetupView(*state_, std::move(services), parent);
}

QWidget* ZelvoApplication::makeInstantResult(QWidget* parent) {
    const ExportEffects desktop = desktopExportEffects({});
    InstantResultServices services;
    services.analytics = &accounts_.analytics;
    services.audio = &audioPlayers_;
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
    return new InstantResultView(*state_, std::move(services), parent);
}

void ZelvoApplication::onWindowShown() {
    if (!menuBarSetUp_) {
        log("[AppDelegate] Control bar sources follow the main window from now on");
        menuBarSetUp_ = true;
    }
    delays_.push_back(timers_.start(kFrontingDelay, TimerRepeat::once, [this] {
        if (!window_->isVisible()) return;
        const WindowStyle& style = window_->appliedStyle();
        if (std::exchange(firstPlacement_, false) && style.level != WindowLevel::normal) {
            centreWindowOnScreen();
        } else if (style.level == WindowLevel::normal) {
            if (const QScreen* screen = window_->screen()) {
                QRect frame = window_->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                window_->move(frame.topLeft());
            }
        }
        window_->raise();
        window_->activateWindow();
    }));
    checkScreenPermission();
    accounts_.account.restoreSession(*state_);
    permissionTimer_ = timers_.start(kPermissionInterval, TimerRepeat::repeating, [this] {
        checkScreenPermission();
        if (state_->phase().kind != AppPhase::Kind::setup) permissionTimer_.reset();
    });
    checkVersionGate();
}

void ZelvoApplication::checkScreenPermission() {
    probes_.probeScreen(this, [this](ScreenProbe probe) {
        const ScreenPermissionFlags next = applyScreenProbe(
            {state_->hasScreenRecordingPermission(), state_->screenPermissionStale()}, probe);
        if (next.hasScreenRecordingPermission != state_->hasScreenRecordingPermission())
            state_->setHasScreenRecordingPermission(next.hasScreenRecordingPermission);
        if (next.screenPermissionStale != state_->screenPermissionStale())
            state_->setScreenPermissionStale(next.screenPermissionStale);
    });
}

QCoro::Task<void> ZelvoApplication::checkVersionGate() {
    const QPointer<ZelvoApplication> self(this);
    co_await accounts_.remoteConfig.checkVersionRequirement();
    if (!self || !accounts_.remoteConfig.isUpdateRequired()) co_return;
    state_->setIsUpdateRequired(true);
    state_->setUpdateMessage(accounts_.remoteConfig.updateMessage().toStdString());
}

void ZelvoApplication::openUrls(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) handleOpenUrl(url);
}

void ZelvoApplication::handleOpenUrl(const QUrl& url) {
    const OpenRequest request =
        routeOpenUrl(url, [this](const QUrl& candidate) { return accounts_.account.signInLink(candidate); });
    switch (request.route) {
        case OpenRoute::appleCallback:
            accounts_.auth.handleAppleSignInCallback(url);
            break;
        case OpenRoute::emailSignInLink:
            completeEmailLink(request.link);
            break;
        case OpenRoute::project:
        case OpenRoute::stylePreset:
            openProjectFile(url);
            break;
        case OpenRoute::ignored:
            break;
    }
}

QCoro::Task<void> ZelvoApplication::completeEmailLink(std::string link) {
    const QPointer<ZelvoApplication> self(this);
    const std::optional<QString> failure =
        co_await accounts_.account.completeEmailLinkSignIn(std::move(link), *state_);
    if (self && failure) state_->setErrorMessage(failure->toStdString());
}

void ZelvoApplication::openProjectFile(const QUrl& url) {
    const OpenRoute route = documentRoute(url);
    if (route == OpenRoute::ignored || !url.isLocalFile()) return;
    // A document never replaces the editor under a running take: it waits until the take is over.
    if (isCapturing(state_->phase())) {
        pendingDocuments_.push_back(url);
        return;
    }
    const std::string path = url.toLocalFile().toStdString();
    if (route == OpenRoute::stylePreset) {
        state_->importStylePreset(std::filesystem::path(path));
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, path] { loadProject(path); }, Qt::QueuedConnection);
}

void ZelvoApplication::openPendingDocuments() {
    if (pendingDocuments_.isEmpty() || isCapturing(state_->phase())) return;
    const QList<QUrl> documents = std::exchange(pendingDocuments_, {});
    for (const QUrl& url : documents) openProjectFile(url);
}

void ZelvoApplication::loadProject(const std::string& path) {
    if (isCapturing(state_->phase())) {
        pendingDocuments_.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        return;
    }
    askBeforeReplacingProject([this, path] { replaceWithProject(path); });
}

void ZelvoApplication::replaceWithProject(const std::string& path) {
    LoadedProject loaded;
    try {
        loaded = ProjectService::load(path, state_->editorPreferences(), state_->editorServices(), &folders_);
    } catch (const std::exception& error) {
        state_->setErrorMessage("Failed to open project: " + errorText(error));
        return;
    }
    EditorState& editor = *loaded.editorState;
    state_->setEditorState(std::move(loaded.editorState));
    editor.buildAudioPlayers();
    state_->setCurrentProjectURL(path);
    state_->setMediaNotices(std::move(loaded.media));
    const std::optional<VideoResolution> size =
        loaded.exportResolution ? loaded.exportResolution : editor.originalRecordingResolution();
    if (size) {
        ExportSettings settings = state_->exportSettings();
        settings.resolution = *size;
        settings.preset = ExportPreset::custom;
        state_->setExportSettings(settings);
    }
    unsaved_->markSaved();
    state_->setPhase(AppPhase::editing());
}

void ZelvoApplication::askBeforeReplacingProject(std::function<void()> replace) {
    if (!hasUnsavedChanges()) {
        replace();
        return;
    }
    switch (askBeforeQuit_(QuitQuestion::unsavedChanges)) {
        case QuitAnswer::keepRunning:
            return;
        case QuitAnswer::quit:
            replace();
            return;
        case QuitAnswer::saveAndQuit:
            saveThen(std::move(replace));
            return;
    }
}

QCoro::Task<void> ZelvoApplication::saveThen(std::function<void()> next) {
    const QPointer<ZelvoApplication> self(this);
    if (state_->currentProjectURL()) {
        // The package is written on a worker: wait for the end (a failure shows its alert).
        state_->saveProject();
        while (self && state_->saveProgress()) co_await qCoro(state_.get(), &AppState::saveProgressChanged);
    } else {
        std::optional<std::string> location;
        try {
            location = co_await ProjectService::saveWithPanel(panels_, state_->editorState(), state_->exportSettings());
        } catch (const std::exception& error) {
            if (self) state_->setErrorMessage("Save failed: " + errorText(error));
            co_return;
        }
        if (!self || !location) co_return;
        state_->setCurrentProjectURL(*location);
        state_->setToastMessage("Project saved");
    }
    // A failed or cancelled save goes no further. Later: the save may still be on its way out.
    if (self && !unsaved_->hasUnsavedChanges()) QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
}

bool ZelvoApplication::hasUnsavedChanges() const {
    const AppPhase::Kind phase = state_->phase().kind;
    return (phase == AppPhase::Kind::editing || phase == AppPhase::Kind::exporting) && unsaved_->hasUnsavedChanges();
}

ExportEffects ZelvoApplication::desktopExportEffects(ExportEffects given) {
    if (!given.chooseLocation) {
        given.chooseLocation = [](const ExportSaveRequest& request, QWidget* over) -> std::optional<std::filesystem::path> {
            const bool gif = request.format == VideoFormat::gif;
            QFileDialog dialog(over);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setMimeTypeFilters({gif ? QStringLiteral("image/gif") : QStringLiteral("video/mp4")});
            dialog.setDefaultSuffix(gif ? QStringLiteral("gif") : QStringLiteral("mp4"));
            const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
            if (!movies.isEmpty() && QDir(movies).exists()) dialog.setDirectory(movies);
            dialog.selectFile(QString::fromStdString(request.proposedName));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
            return std::filesystem::path(dialog.selectedFiles().first().toStdString());
        };
    }
    if (!given.playCompletionSound) given.playCompletionSound = [this] { playCompletionSound(); };
    if (!given.notify) given.notify = [this](const DesktopNotification& n) { notifier_->post(n); };
    if (!given.reveal) given.reveal = [this](const std::filesystem::path& file) { reveal_->reveal(file); };
    if (!given.copyToClipboard) {
        given.copyToClipboard = [](const std::filesystem::path& file) {
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
            auto* data = new QMimeData();
            data->setUrls({url});
            // File managers of GNOME paste this as a copy of the file.
            data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
            QGuiApplication::clipboard()->setMimeData(data);
        };
    }
    return given;
}

void ZelvoApplication::playCompletionSound() {
    const std::filesystem::path folder = state_->editorPreferences().bundle().folder();
    for (const char* name : {"export_complete.wav", "export_complete.mp3"}) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error)) continue;
        try {
            completionSound_ = audioPlayers_.makeAudioPlayer(folder / name);
            if (completionSound_ && completionSound_->play()) return;
        } catch (const std::exception& failure) {
            log("[Export] The completion sound cannot be played: ", errorText(failure));
        }
        break;
    }
    sounds_.play(SynthesizedSystemSounds::glass);
}

void ZelvoApplication::runCommand(AppCommand command) {
    const AppCommandSpec& spec = commandSpec(command);
    // The menu disables what the phase rules out; a shortcut that slips through does nothing.
    if (!isCommandEnabled(command, state_->phase())) return;
    if (spec.event) track(*spec.event);
    switch (command) {
        case AppCommand::about:
            QMessageBox::about(window_.get(), QStringLiteral("About Zelvo"),
                               QStringLiteral("Zelvo ") + AppVersion::current().line());
            break;
        case AppCommand::checkForUpdates:
            accounts_.updates.updaterController().checkForUpdates();
            break;
        case AppCommand::settings:
            if (!settings_) {
                settings_ =
                    new SettingsWindow(*state_, accounts_.account, accounts_.analytics, window_.get());
                settings_->setAttribute(Qt::WA_DeleteOnClose);
            }
            settings_->show();
            settings_->raise();
            break;
        case AppCommand::quit:
            requestQuit();
            break;
        case AppCommand::openProject:
            askBeforeReplacingProject([this] { state_->openProject(); });
            break;
        case AppCommand::saveProject:
            state_->saveProject();
            break;
        case AppCommand::saveProjectAs:
            state_->saveProjectAs();
            break;
        case AppCommand::exportStylePreset:
            state_->exportStylePreset();
            break;
        case AppCommand::importStylePreset:
            state_->importStylePreset();
            break;
        case AppCommand::undo:
        case AppCommand::redo:
        case AppCommand::cut:
        case AppCommand::copy:
        case AppCommand::paste:
        case AppCommand::selectAll: {
            // Handed to the focused control, as a responder chain would.
            static const std::map<AppCommand, const char*> kSlots{
                {AppCommand::undo, "undo"},   {AppCommand::redo, "redo"},
                {AppCommand::cut, "cut"},     {AppCommand::copy, "copy"},
                {AppCommand::paste, "paste"}, {AppCommand::selectAll, "selectAll"}};
            QWidget* focus = QApplication::focusWidget();
            if (focus != nullptr && QMetaObject::invokeMethod(focus, kSlots.at(command))) break;
            // No text control took it: undo and redo are the editor's.
            const AppPhase::Kind phase = state_->phase().kind;
            if (phase == AppPhase::Kind::editing && command == AppCommand::undo) undoInEditor(*state_);
            if (phase == AppPhase::Kind::editing && command == AppCommand::redo) redoInEditor(*state_);
            break;
        }
        case AppCommand::startRecording:
            state_->startRecording();
            break;
        case AppCommand::stopRecording:
            state_->stopRecording();
            break;
        case AppCommand::recordFullDisplay:
            state_->recordingCoordinator().setSourceMode(ScreenSourceKind::fullDisplay);
            state_->startRecording();
            break;
        case AppCommand::recordZelvoWindow:
            startSelfRecord();
            break;
        case AppCommand::exportMovie:
            // The export button, whose shortcut this is, is not shown while an export runs.
            if (!state_->isBackgroundExporting()) state_->setPhase(AppPhase::exporting());
            break;
        case AppCommand::minimize:
            window_->showMinimized();
            break;
        case AppCommand::zoom:
            window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
            break;
    }
}

void ZelvoApplication::startSelfRecord() {
    probes_.listScreenContent(this, [this](std::optional<ShareableContent> content, QString error) {
        if (!content) {
            state_->setErrorMessage("Failed to find windows: " + error.toStdString());
            return;
        }
        const std::optional<CaptureWindow> window = selfRecordWindow(content->windows, own_);
        if (!window) {
            state_->setErrorMessage("Could not find the Zelvo window to record.");
            return;
        }
        if (recordWindow_)
            recordWindow_(*window);
        else
            state_->recordingCoordinator().setSourceMode(ScreenSourceKind::window);
        state_->startRecording();
    });
}

void ZelvoApplication::requestQuit(QuitOrigin origin) {
    // A system request while a question is open wins over the answer; any other repeated request
    // (a second signal, the tray while a take is stopping) changes nothing.
    if (origin == QuitOrigin::system) systemQuitRequested_ = true;
    if (quitting_ || quitAfterStop_) return;
    quitting_ = true;
    const auto proceed = [&](QuitQuestion question) {
        if (systemQuitRequested_) return true;
        return askBeforeQuit_(question) == QuitAnswer::quit || systemQuitRequested_;
    };
    if (origin == QuitOrigin::user && !systemQuitRequested_ && hasUnsavedChanges()) {
        const QuitAnswer answer = askBeforeQuit_(QuitQuestion::unsavedChanges);
        if (answer == QuitAnswer::keepRunning && !systemQuitRequested_) {
            quitting_ = false;
            return;
        }
        if (answer == QuitAnswer::saveAndQuit && !systemQuitRequested_) {
            quitting_ = false;
            saveThen([this] { requestQuit(QuitOrigin::user); });
            return;
        }
    }
    if (state_->isBackgroundExporting()) {
        if (!proceed(QuitQuestion::exportInProgress)) {
            quitting_ = false;
            return;
        }
        if (const std::shared_ptr<ExportService>& service = state_->backgroundExportService())
            service->cancelExport();
    }
    const AppPhase::Kind phase = state_->phase().kind;
    if (phase == AppPhase::Kind::recording) {
        if (!proceed(QuitQuestion::recordingInProgress)) {
            quitting_ = false;
            return;
        }
        // The take is stopped and kept first; the program ends when the stop has finished.
        log("[AppDelegate] Stopping the recording before quitting");
        quitAfterStop_ = true;
        quitting_ = false;
        state_->stopRecording();
        return;
    }
    if (phase == AppPhase::Kind::countdown) state_->discardAndReset();
    quitting_ = false;
    finishQuit();
}

bool ZelvoApplication::endSession() {
    requestQuit(QuitOrigin::system);
    return quitAfterStop_;
}

void ZelvoApplication::finishQuit() {
    systemQuitRequested_ = false;
    regionHighlight_.hide();
    if (tray_ != nullptr) tray_->hide();
    terminate_();
}

void ZelvoApplication::showMainWindow() {
    if (menuBarSetUp_ && state_->phase().kind == AppPhase::Kind::setup) restartControlBarSources();
    track(AnalyticsEvent::menuBarWindowShown);
    delays_.push_back(timers_.start(kPlacementDelay, TimerRepeat::once, [this] {
        window_->show();
        window_->raise();
        window_->activateWindow();
        if (window_->appliedStyle().level != WindowLevel::normal) return;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect area = screen->availableGeometry();
        const Point origin = mainWindowOrigin(
            Rect(area.x(), area.y(), area.width(), area.height()),
            Size{double(window_->frameGeometry().width()), double(window_->frameGeometry().height())});
        window_->move(QPoint(int(origin.x), int(origin.y)));
    }));
}

void ZelvoApplication::hideMainWindow() {
    if (!window_->isVisible()) return;
    if (menuBarSetUp_ && state_->phase().kind == AppPhase::Kind::setup) stopControlBarSources();
    window_->hide();
    track(AnalyticsEvent::menuBarWindowHidden);
}

void ZelvoApplication::restartControlBarSources() {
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
            const QPointer<ZelvoApplication> self(this);
            sources.camera->startPreview(*camera).then(
                [self] {
                    if (!self || !self->controlBarSources_.cameraBubble) return;
                    self->delays_.push_back(self->timers_.start(kCameraBubbleDelay, TimerRepeat::once, [self] {
                        if (self && self->controlBarSources_.cameraBubble)
                            self->controlBarSources_.cameraBubble(true);
                    }));
                },
                [](const std::exception& error) { log("[MenuBar] Camera restart failed: ", errorText(error)); });
        }
    }
    if (sources.microphone && sources.microphone->selectedInput()) sources.microphone->startLevelMonitoring();
}

void ZelvoApplication::stopControlBarSources() {
    const ControlBarSources& sources = controlBarSources_;
    if (sources.camera) sources.camera->stopPreview();
    if (sources.cameraBubble) sources.cameraBubble(false);
    if (sources.microphone) sources.microphone->stopLevelMonitoring();
}

void ZelvoApplication::updateWindowTitle() {
    const AppPhase::Kind kind = state_->phase().kind;
    if (kind != AppPhase::Kind::editing && kind != AppPhase::Kind::exporting) {
        window_->setWindowTitle(QStringLiteral("Zelvo"));
        window_->setWindowModified(false);
        return;
    }
    // The desktop adds the program's name after the project's.
    const std::optional<std::filesystem::path>& url = state_->currentProjectURL();
    const QString name = url ? QFileInfo(QString::fromStdString(url->string())).completeBaseName()
                             : QStringLiteral("Untitled");
    window_->setWindowTitle(name + QStringLiteral("[*]"));
    window_->setWindowModified(unsaved_->hasUnsavedChanges());
}

bool ZelvoApplication::isTrayShown() const { return tray_ != nullptr && tray_->isVisible(); }

void ZelvoApplication::updateTray() {
    RecordingSettings recording;
    loadRecordingSettings(defaults_, recording);
    const bool hiddenForTake = recording.hideDockIconWhileRecording && isCapturing(state_->phase());
    const bool wanted = trayAvailable_ && defaults_.boolValue(kShowMenuBarIconKey, true) && !hiddenForTake;
    if (!wanted) {
        if (tray_ != nullptr) tray_->hide();
        return;
    }
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/zelvo/MenuBarIcon.svg")), this);
        tray_->setToolTip(QStringLiteral("Zelvo"));
        tray_->setContextMenu(trayMenu_.get());
    }
    tray_->show();
}

void ZelvoApplication::rebuildTrayMenu() {
    QMenu& menu = *trayMenu_;
    menu.clear();
    menu.addAction(QStringLiteral("Open Zelvo"), this, [this] {
        track(AnalyticsEvent::menuBarOpenClicked);
        showMainWindow();
    });
    // The main menu, which only the editor's window shows as a bar.
    menu.addSeparator();
    for (QMenu* programMenu : window_->menus()) menu.addMenu(programMenu);
    const AppPhase::Kind phase = state_->phase().kind;
    if (phase != AppPhase::Kind::editing && phase != AppPhase::Kind::exporting) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Record Display"), this, [this] {
            track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("display")}});
            recordDisplayFromTray();
        });
        menu.addAction(QStringLiteral("Record Window"), this, [this] {
            track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("window")}});
            showMainWindow();
            delays_.push_back(timers_.start(kLaunchNoticeDelay, TimerRepeat::once, [this] {
                emit menuBarLaunchWindowPicker(QDateTime::currentDateTime());
            }));
        });
        menu.addAction(QStringLiteral("Record Area"), this, [this] {
            track(AnalyticsEvent::menuBarRecordClicked, {{"type", std::string("area")}});
            showMainWindow();
            delays_.push_back(timers_.start(kLaunchNoticeDelay, TimerRepeat::once, [this] {
                emit menuBarLaunchAreaSelector(QDateTime::currentDateTime());
            }));
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Quit Zelvo"), this, [this] {
        track(AnalyticsEvent::menuBarQuitClicked);
        requestQuit();
    });
}

void ZelvoApplication::recordDisplayFromTray() {
    state_->recordingCoordinator().setSourceMode(ScreenSourceKind::fullDisplay);
    showMainWindow();
    delays_.push_back(timers_.start(kDisplayRecordingDelay, TimerRepeat::once, [this] {
        probes_.probeScreen(this, [this](ScreenProbe probe) {
            // A take already counting down or running is left alone.
            if (probe.displays && *probe.displays > 0 && state_->phase().kind == AppPhase::Kind::setup)
                state_->startRecording();
        });
    }));
}

}  // namespace zelvo
