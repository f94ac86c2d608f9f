#include "state/AppState.h"
#include "state/ProjectService.h"
#include "state/StylePresetService.h"

#include <algorithm>
#include <cmath>

#include "accounts/AnalyticsService.h"
#include "platform/core/Error.h"
#include "platform/core/RecordingDiagnostics.h"
#include "platform/core/UserDefaults.h"
#include "state/StateLog.h"

namespace zelvo {

using state_detail::logf;

AppState::AppState(EditorPreferences preferences, AppStateServices services, QObject* parent)
    : QObject(parent),
      preferences_(std::move(preferences)),
      services_(std::move(services)),
      timers_(services_.timers ? services_.timers : &QtTimerSource::shared()),
      recordingCoordinator_(std::move(services_.recordingCoordinator)) {
    if (!recordingCoordinator_) throw Error("Zelvo.AppState", 1, "A recording coordinator is required.");
    if (!services_.folders) throw Error("Zelvo.AppState", 2, "The private folders are required.");
    editorState_ = makeEditorState();
    hasCompletedOnboarding_ = preferences_.store().boolValue(kOnboardingKey, false);
    editorState_->setAppState(this);
    subscribeToNested();
    connect(recordingCoordinator_.get(), &RecordingCoordinator::interrupted, this,
            &AppState::recordingInterrupted);
}

AppState::~AppState() {
    for (auto& connection : cancellables_) disconnect(connection);
}

std::unique_ptr<EditorState> AppState::makeEditorState() const {
    return std::make_unique<EditorState>(preferences_, services_.editor);
}

template <class T, class Signal>
void AppState::assign(T& field, T value, Signal signal) {
    emit changed();
    field = std::move(value);
    emit(this->*signal)();
}

void AppState::setPhase(AppPhase phase) { assign(phase_, phase, &AppState::phaseChanged); }
void AppState::setInstantCompositeURL(std::optional<std::filesystem::path> url) {
    assign(instantCompositeURL_, std::move(url), &AppState::instantCompositeURLChanged);
}
void AppState::setInstantCompositeWarning(std::optional<std::string> warning) {
    assign(instantCompositeWarning_, std::move(warning), &AppState::instantCompositeWarningChanged);
}
void AppState::setInstantSetupEditingDefault(bool editingDefault) {
    assign(instantSetupEditingDefault_, editingDefault, &AppState::instantSetupEditingDefaultChanged);
    if (!editingDefault && modeBeforeDefaultEditor_) {
        recordingCoordinator_->setRecordingMode(*modeBeforeDefaultEditor_);
        modeBeforeDefaultEditor_.reset();
    }
}
void AppState::openInstantDefaultEditor(AppPhase returnPhase) {
    // Editing the default layout is no choice of the next recording's mode.
    if (!modeBeforeDefaultEditor_) modeBeforeDefaultEditor_ = recordingCoordinator_->recordingMode();
    recordingCoordinator_->setRecordingMode(RecordingMode::instant);
    setInstantSetupEditingDefault(true);
    setInstantSetupReturnPhase(returnPhase);
    track(AnalyticsEvent::instantSetupOpened);
    setPhase(AppPhase::instantSetup());
}
void AppState::setInstantSetupReturnPhase(AppPhase phase) {
    assign(instantSetupReturnPhase_, phase, &AppState::instantSetupReturnPhaseChanged);
}
void AppState::setExportSettings(ExportSettings settings) {
    assign(exportSettings_, std::move(settings), &AppState::exportSettingsChanged);
}
void AppState::setErrorMessage(std::optional<std::string> message) {
    assign(errorMessage_, std::move(message), &AppState::errorMessageChanged);
}
void AppState::setToastMessage(std::optional<std::string> message) {
    assign(toastMessage_, std::move(message), &AppState::toastMessageChanged);
}
void AppState::setMediaNotices(std::vector<MediaNotice> notices) {
    assign(mediaNotices_, std::move(notices), &AppState::mediaNoticesChanged);
}
void AppState::setCurrentProjectURL(std::optional<std::filesystem::path> url) {
    assign(currentProjectURL_, std::move(url), &AppState::currentProjectURLChanged);
}
void AppState::setSaveProgress(std::optional<double> progress) {
    assign(saveProgress_, progress, &AppState::saveProgressChanged);
}
void AppState::setIsSessionRestored(bool restored) {
    assign(isSessionRestored_, restored, &AppState::isSessionRestoredChanged);
}
void AppState::setIsAuthenticated(bool authenticated) {
    assign(isAuthenticated_, authenticated, &AppState::isAuthenticatedChanged);
}
void AppState::setAuthUser(const std::optional<AuthUser>& user) {
    assign(authUser_, user, &AppState::authUserChanged);
}
void AppState::setNeedsReAuth(bool needsReAuth) {
    assign(needsReAuth_, needsReAuth, &AppState::needsReAuthChanged);
}
void AppState::setHasScreenRecordingPermission(bool granted) {
    assign(hasScreenRecordingPermission_, granted, &AppState::hasScreenRecordingPermissionChanged);
}
void AppState::setScreenPermissionStale(bool stale) {
    assign(screenPermissionStale_, stale, &AppState::screenPermissionStaleChanged);
}
void AppState::setIsUpdateRequired(bool required) {
    assign(isUpdateRequired_, required, &AppState::isUpdateRequiredChanged);
}
void AppState::setUpdateMessage(std::string message) {
    assign(updateMessage_, std::move(message), &AppState::updateMessageChanged);
}
void AppState::setHasCompletedOnboarding(bool completed) {
    assign(hasCompletedOnboarding_, completed, &AppState::hasCompletedOnboardingChanged);
}
void AppState::setBackgroundExportProgress(double progress) {
    assign(backgroundExportProgress_, progress, &AppState::backgroundExportProgressChanged);
}
void AppState::setIsBackgroundExporting(bool exporting) {
    assign(isBackgroundExporting_, exporting, &AppState::isBackgroundExportingChanged);
}

void AppState::setEditorState(std::unique_ptr<EditorState> editor) {
    if (!editor) return;
    emit changed();
    auto previous = std::move(editorState_);
    editorState_ = std::move(editor);
    editorState_->setAppState(this);
    emit editorStateChanged();
    subscribeToNested();
    if (!previous) return;
    previous->setAppState(nullptr);
    // The views of the old editor are deleted later, and a notice already queued to one of them may
    // still read it: the old editor goes after them (or with this state).
    previous->setParent(this);
    previous.release()->deleteLater();
}

void AppState::subscribeToNested() {
    for (auto& connection : cancellables_) disconnect(connection);
    cancellables_.clear();
    cancellables_.push_back(
        connect(recordingCoordinator_.get(), &RecordingCoordinator::changed, this, &AppState::changed));
    cancellables_.push_back(connect(editorState_.get(), &EditorState::changed, this, &AppState::changed));
}

void AppState::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (services_.analytics) services_.analytics->track(event, properties);
}

void AppState::reportFailure(const char* prefix, const char* errorType, std::exception_ptr error) {
    std::string description = "Unknown error.";
    // The usage event carries the error's domain and code only: descriptions hold paths and names.
    std::string code = "unknown";
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        description = e.description();
        code = e.domain() + " " + std::to_string(e.code());
    } catch (const std::exception& e) {
        description = e.what();
    } catch (...) {
    }
    track(AnalyticsEvent::appError, {{"error_type", std::string(errorType)}, {"error_message", code}});
    setErrorMessage(std::string(prefix) + description);
}

}  // namespace zelvo
