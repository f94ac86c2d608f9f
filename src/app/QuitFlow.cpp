#include "app/QuitFlow.h"

#include "app/UnsavedChanges.h"
#include "export/ExportService.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "state/AppState.h"
#include "state/ProjectService.h"

#include <qcoro/qcorosignal.h>

#include <utility>

namespace zelvo {

QuitFlow::QuitFlow(AppState& state, UnsavedChanges& unsaved, FilePanels& panels,
                   std::function<QuitAnswer(QuitQuestion)> ask, std::function<void()> finish, QObject* parent)
    : QObject(parent),
      state_(state),
      unsaved_(unsaved),
      panels_(panels),
      ask_(std::move(ask)),
      finish_(std::move(finish)) {}

void QuitFlow::requestQuit(QuitOrigin origin) {
    // A system request while a question is open wins over the answer; any other repeated request
    // (a second signal, the tray while a take is stopping) changes nothing.
    if (origin == QuitOrigin::system) systemQuitRequested_ = true;
    if (quitting_ || quitAfterStop_) return;
    quitting_ = true;
    const auto proceed = [&](QuitQuestion question) {
        if (systemQuitRequested_) return true;
        return ask_(question) == QuitAnswer::quit || systemQuitRequested_;
    };
    if (origin == QuitOrigin::user && !systemQuitRequested_ && hasUnsavedChanges()) {
        const QuitAnswer answer = ask_(QuitQuestion::unsavedChanges);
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
    if (state_.isBackgroundExporting()) {
        if (!proceed(QuitQuestion::exportInProgress)) {
            quitting_ = false;
            return;
        }
        if (const std::shared_ptr<ExportService>& service = state_.backgroundExportService())
            service->cancelExport();
    }
    const AppPhase::Kind phase = state_.phase().kind;
    if (phase == AppPhase::Kind::recording) {
        if (!proceed(QuitQuestion::recordingInProgress)) {
            quitting_ = false;
            return;
        }
        // The take is stopped and kept first; the program ends when the stop has finished.
        log("[AppDelegate] Stopping the recording before quitting");
        quitAfterStop_ = true;
        quitting_ = false;
        state_.stopRecording();
        return;
    }
    if (phase == AppPhase::Kind::countdown) state_.discardAndReset();
    quitting_ = false;
    finishQuit();
}

bool QuitFlow::endSession() {
    requestQuit(QuitOrigin::system);
    return quitAfterStop_;
}

void QuitFlow::phaseChanged() {
    if (quitAfterStop_ && state_.phase().kind != AppPhase::Kind::recording) {
        quitAfterStop_ = false;
        finishQuit();
    }
}

void QuitFlow::finishQuit() {
    systemQuitRequested_ = false;
    finish_();
}

bool QuitFlow::hasUnsavedChanges() const {
    const AppPhase::Kind phase = state_.phase().kind;
    return (phase == AppPhase::Kind::editing || phase == AppPhase::Kind::exporting) && unsaved_.hasUnsavedChanges();
}

void QuitFlow::askBeforeReplacingProject(std::function<void()> replace) {
    if (!hasUnsavedChanges()) {
        replace();
        return;
    }
    switch (ask_(QuitQuestion::unsavedChanges)) {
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

QCoro::Task<void> QuitFlow::saveThen(std::function<void()> next) {
    const QPointer<QuitFlow> self(this);
    if (state_.currentProjectURL()) {
        // The package is written on a worker: wait for the end (a failure shows its alert).
        state_.saveProject();
        while (self && state_.saveProgress()) co_await qCoro(&state_, &AppState::saveProgressChanged);
    } else {
        std::optional<std::string> location;
        try {
            location = co_await ProjectService::saveWithPanel(panels_, state_.editorState(), state_.exportSettings());
        } catch (const std::exception& error) {
            if (self) state_.setErrorMessage("Save failed: " + userFacingText(error, error.what()));
            co_return;
        }
        if (!self || !location) co_return;
        state_.setCurrentProjectURL(*location);
        state_.setToastMessage("Project saved");
    }
    // A failed or cancelled save goes no further. Later: the save may still be on its way out.
    if (self && !unsaved_.hasUnsavedChanges()) QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
}

}  // namespace zelvo
