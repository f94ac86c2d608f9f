#include "app/ZelvoApplication.h"

#include "accounts/views/UpdatePrompt.h"
#include "app/AccountServices.h"
#include "app/CommandDispatcher.h"
#include "app/FoundTakeNotice.h"
#include "app/MainWindow.h"
#include "app/OpenRouter.h"
#include "app/RootView.h"
#include "app/ScreenRouter.h"
#include "app/SettingsFileWatch.h"
#include "app/SynthesizedSystemSounds.h"
#include "app/UnsavedChanges.h"
#include "app/WindowPresence.h"
#include "documents/PackageFiles.h"
#include "editor/shell/ExportView.h"
#include "export/ExportLeftovers.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadReaper.h"
#include "platform/core/TimerSource.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WriteJournal.h"
#include "platform/media/PartialFileName.h"
#include "recording/TakeRecord.h"
#include "state/AppState.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSystemTrayIcon>

#include <utility>

namespace zelvo {
namespace {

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

}  // namespace

ZelvoApplication::ZelvoApplication(ApplicationSetup setup, QObject* parent)
    : QObject(parent),
      defaults_(setup.defaults),
      accounts_(setup.accounts),
      probes_(setup.probes),
      privacy_(std::move(setup.privacy)),
      timers_(setup.timers),
      // exit, not quit: a quit request can be refused by a window that will not close, and ours hide.
      terminate_(setup.terminate ? std::move(setup.terminate) : [] { QCoreApplication::exit(0); }),
      controlBarSources_(std::move(setup.controlBarSources)),
      services_(setup, [this]() -> std::optional<Point> {
          if (!window_ || !window_->isVisible()) return std::nullopt;
          const QRect frame = window_->frameGeometry();
          return Point{frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0};
      }) {
    overlays_ = std::move(setup.overlays);
    AppState& state = services_.state();

    window_ = std::make_unique<MainWindow>();
    window_->setFrameStore(&defaults_);
    services_.filePanels().setParent(window_.get());

    quit_ = std::make_unique<QuitFlow>(
        state, services_.unsaved(), services_.filePanels(),
        setup.askBeforeQuit ? std::move(setup.askBeforeQuit) : askWithMessageBox, [this] {
            services_.regionHighlight().hide();
            tray_->hide();
            terminate_();
        });
    open_ = std::make_unique<OpenRouter>(state, accounts_, *quit_, services_.unsaved(), services_.folders());
    commands_ = std::make_unique<CommandDispatcher>(CommandTargets{state, accounts_, probes_, *quit_, *window_,
                                                                   std::move(setup.ownApplication),
                                                                   std::move(setup.recordWindow)});
    window_->setCommandHandler([this](AppCommand command) { runCommand(command); });
    // Every outcome of "Check for Updates…" shows over the main window.
    new UpdatePrompt(accounts_.updates.updaterController(), window_.get());

    screens_ = std::make_unique<ScreenRouter>(
        ScreenParts{services_, accounts_, probes_, privacy_, timers_, defaults_, controlBarSources_, overlays_,
                    std::move(setup.editorParts), std::move(setup.displaySnapshots)},
        ScreenActions{[this] { requestQuit(); }, [this] { hideMainWindow(); }, [this] { return window_.get(); },
                      [this] { return window_->menus(); }});
    connect(this, &ZelvoApplication::trayLaunchWindowPicker, screens_.get(), &ScreenRouter::launchWindowPicker);
    connect(this, &ZelvoApplication::trayLaunchAreaSelector, screens_.get(), &ScreenRouter::launchAreaSelector);
    RootScreenFactory factory;
    factory.screen = [this](RootScreen screen, QWidget* host) { return screens_->make(screen, host); };
    factory.exportSheet = [this](QWidget* host) -> QDialog* {
        return new ExportView(services_.state(), services_.exports(), host);
    };
    factory.mediaChooser = &services_.mediaChooser();
    root_ = new RootView(state, std::move(factory), timers_);
    window_->setCentralWidget(root_);
    window_->applyStyle(root_->style());
    connect(root_, &RootView::windowStyleChanged, window_.get(), &MainWindow::applyStyle);
    presence_ = std::make_unique<WindowPresence>(*window_, state, accounts_, probes_, timers_, controlBarSources_);
    connect(root_, &RootView::screenChanged, presence_.get(), &WindowPresence::screenChanged);

    TrayActions trayActions;
    trayActions.showMainWindow = [this] { showMainWindow(); };
    trayActions.quit = [this] { requestQuit(); };
    trayActions.programMenus = [this] { return window_->menus(); };
    trayActions.launchWindowPicker = [this](const QDateTime& at) { emit trayLaunchWindowPicker(at); };
    trayActions.launchAreaSelector = [this](const QDateTime& at) { emit trayLaunchAreaSelector(at); };
    tray_ = std::make_unique<TrayMenu>(state, defaults_, accounts_.analytics, probes_, timers_,
                                       setup.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable()),
                                       std::move(trayActions));
    connect(&state, &AppState::phaseChanged, this, &ZelvoApplication::onPhaseChanged);
    tray_->rebuild();
    connect(&services_.unsaved(), &UnsavedChanges::changed, this, &ZelvoApplication::updateWindowTitle);
    updateWindowTitle();

    // The tray follows "showMenuBarIcon" whoever writes it.
    settingsWatch_ = std::make_unique<SettingsFileWatch>(defaults_.file());
    connect(settingsWatch_.get(), &SettingsFileWatch::changed, this, [this] {
        if (started_) tray_->update();
    });
}

ZelvoApplication::~ZelvoApplication() {
    leftoversRemoved_.waitForFinished();
    if (started_) WriteJournal::setFolder({});
    services_.regionHighlight().hide();
    presence_.reset();
    window_.reset();
    tray_.reset();
    // The threads the views let go end before the program's objects they may use: the one wait
    // of the quit.
    awaitEndings();
}

void ZelvoApplication::onPhaseChanged() {
    const AppState& state = services_.state();
    window_->updateCommands(state.phase());
    tray_->rebuild();
    if (started_) tray_->update();
    updateWindowTitle();
    open_->openPendingDocuments();
    // The floating camera belongs to setting up and recording a take; over the editor or the
    // result card it would only cover them.
    const AppPhase::Kind kind = state.phase().kind;
    if ((kind == AppPhase::Kind::editing || kind == AppPhase::Kind::exporting ||
         kind == AppPhase::Kind::instantResult) &&
        controlBarSources_.cameraBubble)
        controlBarSources_.cameraBubble(false);
    quit_->phaseChanged();
}

void ZelvoApplication::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    accounts_.analytics.track(event, properties);
}

void ZelvoApplication::openUrls(const QList<QUrl>& urls) { open_->openUrls(urls); }
void ZelvoApplication::handleOpenUrl(const QUrl& url) { open_->handleOpenUrl(url); }
void ZelvoApplication::openProjectFile(const QUrl& url) { open_->openProjectFile(url); }
void ZelvoApplication::runCommand(AppCommand command) { commands_->run(command); }
void ZelvoApplication::requestQuit(QuitOrigin origin) { quit_->requestQuit(origin); }
bool ZelvoApplication::endSession() { return quit_->endSession(); }

void ZelvoApplication::start() {
    if (started_) return;
    started_ = true;
    removeExportLeftovers(services_.folders().roots().temporary);
    removeLeftoversOfKilledWrites();
    lookForUnfinishedTakes();
    accounts_.analytics.initialize();
    track(AnalyticsEvent::appLaunched);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    tray_->update();
    presence_->showFirst();
}

void ZelvoApplication::removeLeftoversOfKilledWrites() {
    // Saves and exports record what they write in the state folder; what killed ones left, wherever
    // it lies, goes now, off the main thread (a staging package may hold gigabytes).
    const std::filesystem::path journal = services_.folders().roots().logs.parent_path() / "writes";
    WriteJournal::setFolder(journal);
    leftoversRemoved_ = QtConcurrent::run([journal] {
        removeJournaledLeftovers(journal,
                                 {kStagingPackageLeftover, kPartialFileLeftover, kSystemSoundLeftover});
    });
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
                    if (!services_.state().openFoundTake(found))
                        log("[AppDelegate] The found take was not opened: another take or project is open");
                },
                window_.get());
            notice->show();
        }
    });
    // Takes are kept in the state folder; older versions left them in the temporary one.
    watcher->setFuture(
        QtConcurrent::run([roots = services_.folders().takeFolders()] { return takeInUnfinishedTakes(roots); }));
}

void ZelvoApplication::showMainWindow() { presence_->show(); }
void ZelvoApplication::hideMainWindow() { presence_->hide(); }
void ZelvoApplication::checkScreenPermission() { presence_->checkScreenPermission(); }
QCoro::Task<void> ZelvoApplication::checkVersionGate() { return presence_->checkVersionGate(); }
bool ZelvoApplication::isPermissionTimerRunning() const { return presence_->isPermissionTimerRunning(); }

void ZelvoApplication::updateWindowTitle() {
    const AppPhase::Kind kind = services_.state().phase().kind;
    if (kind != AppPhase::Kind::editing && kind != AppPhase::Kind::exporting) {
        window_->setWindowTitle(QStringLiteral("Zelvo"));
        window_->setWindowModified(false);
        return;
    }
    // The desktop adds the program's name after the project's.
    const std::optional<std::filesystem::path>& url = services_.state().currentProjectURL();
    const QString name = url ? QFileInfo(QString::fromStdString(url->string())).completeBaseName()
                             : QStringLiteral("Untitled");
    window_->setWindowTitle(name + QStringLiteral("[*]"));
    window_->setWindowModified(services_.unsaved().hasUnsavedChanges());
}

}  // namespace zelvo
