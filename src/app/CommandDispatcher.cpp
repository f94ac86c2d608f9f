#include "app/CommandDispatcher.h"

#include "app/AccountServices.h"
#include "app/AppVersion.h"
#include "app/PermissionProbes.h"
#include "app/QuitFlow.h"
#include "app/SelfRecordWindow.h"
#include "app/SettingsWindow.h"
#include "editor/shell/TopBar.h"
#include "state/AppState.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <map>

namespace zelvo {

CommandDispatcher::CommandDispatcher(CommandTargets targets, QObject* parent)
    : QObject(parent), targets_(std::move(targets)) {}

void CommandDispatcher::run(AppCommand command) {
    AppState& state = targets_.state;
    const AppCommandSpec& spec = commandSpec(command);
    if (!isCommandEnabled(command, state.phase())) return;
    if (spec.event) targets_.accounts.analytics.track(*spec.event);
    switch (command) {
        case AppCommand::about:
            QMessageBox::about(&targets_.window, QStringLiteral("About Zelvo"),
                               QStringLiteral("Zelvo ") + AppVersion::current().line());
            break;
        case AppCommand::checkForUpdates:
            targets_.accounts.updates.updaterController().checkForUpdates();
            break;
        case AppCommand::settings:
            showSettings();
            break;
        case AppCommand::quit:
            targets_.quit.requestQuit();
            break;
        case AppCommand::openProject:
            targets_.quit.askBeforeReplacingProject([&state] { state.openProject(); });
            break;
        case AppCommand::saveProject:
            state.saveProject();
            break;
        case AppCommand::saveProjectAs:
            state.saveProjectAs();
            break;
        case AppCommand::exportStylePreset:
            state.exportStylePreset();
            break;
        case AppCommand::importStylePreset:
            state.importStylePreset();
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
            if (focus != nullptr && focus->metaObject()->indexOfMethod(QByteArray(kSlots.at(command)) + "()") >= 0 &&
                QMetaObject::invokeMethod(focus, kSlots.at(command)))
                break;
            // No text control took it: undo and redo are the editor's.
            const AppPhase::Kind phase = state.phase().kind;
            if (phase == AppPhase::Kind::editing && command == AppCommand::undo) undoInEditor(state);
            if (phase == AppPhase::Kind::editing && command == AppCommand::redo) redoInEditor(state);
            break;
        }
        case AppCommand::startRecording:
            state.startRecording();
            break;
        case AppCommand::stopRecording:
            state.stopRecording();
            break;
        case AppCommand::recordFullDisplay:
            state.recordingCoordinator().setSourceMode(ScreenSourceKind::fullDisplay);
            state.startRecording();
            break;
        case AppCommand::recordZelvoWindow:
            startSelfRecord();
            break;
        case AppCommand::exportMovie:
            // The export button, whose shortcut this is, is not shown while an export runs.
            if (!state.isBackgroundExporting()) state.setPhase(AppPhase::exporting());
            break;
        case AppCommand::minimize:
            targets_.window.showMinimized();
            break;
        case AppCommand::zoom:
            targets_.window.isMaximized() ? targets_.window.showNormal() : targets_.window.showMaximized();
            break;
    }
}

void CommandDispatcher::showSettings() {
    if (!settings_) {
        settings_ = new SettingsWindow(targets_.state, targets_.accounts.account, targets_.accounts.analytics,
                                       &targets_.window);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    settings_->show();
    settings_->raise();
}

void CommandDispatcher::startSelfRecord() {
    targets_.probes.listScreenContent(this, [this](std::optional<ShareableContent> content, QString error) {
        AppState& state = targets_.state;
        if (!content) {
            state.setErrorMessage("Failed to find windows: " + error.toStdString());
            return;
        }
        const std::optional<CaptureWindow> window = selfRecordWindow(content->windows, targets_.own);
        if (!window) {
            state.setErrorMessage("Could not find the Zelvo window to record.");
            return;
        }
        if (targets_.recordWindow)
            targets_.recordWindow(*window);
        else
            state.recordingCoordinator().setSourceMode(ScreenSourceKind::window);
        state.startRecording();
    });
}

}  // namespace zelvo
