#pragma once
// The root object of the running application: the phase that decides the top-level screen, the
// recording coordinator, the current editor state, the export settings, the user-facing error and
// toast texts, the open project's location, the sign-in, permission, update and onboarding flags,
// and the background export. Its operations are the record, stop, restart and discard flows and
// the project and style-preset flows. Every published property has a getter, a setter and a change
// signal; `changed()` also fires when the coordinator, the editor state or the editor's timeline
// announce a change. Thread: main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "accounts/AccountSession.h"
#include "accounts/AnalyticsEvent.h"
#include "accounts/AuthUser.h"
#include "model/ExportSettings.h"
#include "platform/cloud/AnalyticsClient.h"
#include "platform/core/Geometry.h"
#include "platform/core/TimerSource.h"
#include "state/MediaNotice.h"
#include "state/AppPhase.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"
#include "recording/RecordingCoordinator.h"

namespace zelvo {

class AnalyticsService;
class CountdownOverlay;
class DrawingOverlayWindow;
class Error;
class ExportService;
class FilePanels;
class PrivateFolders;
class InstantPreviewWindow;
class RegionHighlightOverlay;
class SystemSounds;
struct StylePreset;
struct ImportedStylePreset;

// What the application state drives; everything but the coordinator may be absent (nothing is
// shown, played or sent then).
struct AppStateServices {
    std::unique_ptr<RecordingCoordinator> recordingCoordinator;
    EditorServices editor;  // handed to every editor state made here
    AnalyticsService* analytics = nullptr;
    CountdownOverlay* countdownOverlay = nullptr;
    RegionHighlightOverlay* regionHighlight = nullptr;
    DrawingOverlayWindow* drawingOverlay = nullptr;
    InstantPreviewWindow* instantPreview = nullptr;
    SystemSounds* sounds = nullptr;
    FilePanels* filePanels = nullptr;         // save and open panels of the project and preset flows
    const PrivateFolders* folders = nullptr;  // where imported presets go and takes are found; required
    TimerSource* timers = nullptr;            // countdown ticks and delayed notices; Qt timers by default
    // The centre of the application's first visible window, in desktop coordinates.
    std::function<std::optional<Point>()> firstVisibleWindowCenter;
};

class AppState : public QObject, public AuthenticationState {
    Q_OBJECT

public:
    static constexpr const char* kOnboardingKey = "hasCompletedOnboarding";
    static constexpr const char* kDefaultUpdateMessage =
        "A new version is required to continue using the app.";
    static constexpr double kLowDiskGB = 10;
    static constexpr std::chrono::seconds kCountdownStep{1};
    static constexpr std::chrono::milliseconds kNoAudioNoticeDelay{1000};

    AppState(EditorPreferences preferences, AppStateServices services, QObject* parent = nullptr);
    ~AppState() override;

    const EditorPreferences& editorPreferences() const { return preferences_; }
    const EditorServices& editorServices() const { return services_.editor; }
    // A new editor state with the stored preferences and this object's services.
    std::unique_ptr<EditorState> makeEditorState() const;

    const AppPhase& phase() const { return phase_; }
    void setPhase(AppPhase phase);
    const std::optional<std::filesystem::path>& instantCompositeURL() const { return instantCompositeURL_; }
    void setInstantCompositeURL(std::optional<std::filesystem::path> url);
    const std::optional<std::string>& instantCompositeWarning() const { return instantCompositeWarning_; }
    void setInstantCompositeWarning(std::optional<std::string> warning);
    bool instantSetupEditingDefault() const { return instantSetupEditingDefault_; }
    // Turning it off puts back the recording mode that `openInstantDefaultEditor` replaced.
    void setInstantSetupEditingDefault(bool editingDefault);
    // Shows the Instant setup for editing the saved default layout, returning to `returnPhase`:
    // the recording mode becomes Instant while it is shown (and only then), "Instant Setup Opened"
    // is sent, and the phase becomes `instantSetup`.
    void openInstantDefaultEditor(AppPhase returnPhase);
    const AppPhase& instantSetupReturnPhase() const { return instantSetupReturnPhase_; }
    void setInstantSetupReturnPhase(AppPhase phase);

    // Created once, never replaced.
    RecordingCoordinator& recordingCoordinator() const { return *recordingCoordinator_; }

    EditorState& editorState() const { return *editorState_; }
    // Installs `editor` (pointing it back here) and forwards its notices from then on.
    void setEditorState(std::unique_ptr<EditorState> editor);

    const ExportSettings& exportSettings() const { return exportSettings_; }
    void setExportSettings(ExportSettings settings);
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<std::string> message);
    // Not published: set when capture begins, consumed by the in-recording bar.
    const std::optional<Point>& pendingRecordingBarCenter() const { return pendingRecordingBarCenter_; }
    void setPendingRecordingBarCenter(std::optional<Point> center) { pendingRecordingBarCenter_ = center; }
    std::optional<Point> takePendingRecordingBarCenter() {
        return std::exchange(pendingRecordingBarCenter_, {});
    }
    const std::optional<std::string>& toastMessage() const { return toastMessage_; }
    void setToastMessage(std::optional<std::string> message);
    // What the project last opened, or the style preset being imported, could not take from its
    // package; published for the notice shown over the editor, which offers to locate missing media
    // and asks before any file outside is used.
    const std::vector<MediaNotice>& mediaNotices() const { return mediaNotices_; }
    void setMediaNotices(std::vector<MediaNotice> notices);
    // Re-links the notice's references to `file` and drops the notice; a refusal becomes `errorMessage`.
    bool locateMedia(const MediaNotice& notice, const std::filesystem::path& file);
    // The user agreed: the files outside are used (each checked as media of its kind) and go into
    // the package at the next save; a style preset waiting on them is applied with them.
    void copyOutsideMediaIntoProject();
    // The user let the notice go: files outside stay unused, and a style preset waiting on them is
    // applied without them.
    void dismissMediaNotices();
    // The share of the media a running save has gone through (0 to 1); none while no save runs.
    // Published for the window's save progress.
    const std::optional<double>& saveProgress() const { return saveProgress_; }
    // A save runs, its panel still open included.
    bool isSaving() const { return saveProgress_.has_value() || savePanelOpen_; }
    // The project package last saved or opened (an absolute path); none for an unsaved recording.
    const std::optional<std::filesystem::path>& currentProjectURL() const { return currentProjectURL_; }
    void setCurrentProjectURL(std::optional<std::filesystem::path> url);

    bool isSessionRestored() const { return isSessionRestored_; }
    void setIsSessionRestored(bool restored) override;
    bool isAuthenticated() const override { return isAuthenticated_; }
    void setIsAuthenticated(bool authenticated) override;
    const std::optional<AuthUser>& authUser() const { return authUser_; }
    void setAuthUser(const std::optional<AuthUser>& user) override;
    bool needsReAuth() const override { return needsReAuth_; }
    void setNeedsReAuth(bool needsReAuth) override;
    bool hasScreenRecordingPermission() const { return hasScreenRecordingPermission_; }
    void setHasScreenRecordingPermission(bool granted);
    bool screenPermissionStale() const { return screenPermissionStale_; }
    void setScreenPermissionStale(bool stale);
    bool isUpdateRequired() const { return isUpdateRequired_; }
    void setIsUpdateRequired(bool required);
    const std::string& updateMessage() const { return updateMessage_; }
    void setUpdateMessage(std::string message);
    bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    void setHasCompletedOnboarding(bool completed);

    double backgroundExportProgress() const { return backgroundExportProgress_; }
    void setBackgroundExportProgress(double progress);
    bool isBackgroundExporting() const { return isBackgroundExporting_; }
    void setIsBackgroundExporting(bool exporting);
    // Not published: the export running in the background, kept so that it can be cancelled.
    const std::shared_ptr<ExportService>& backgroundExportService() const { return backgroundExportService_; }
    void setBackgroundExportService(std::shared_ptr<ExportService> service) {
        backgroundExportService_ = std::move(service);
    }

    // Connects the notices of the current coordinator and editor state to `changed()`, dropping
    // every earlier connection. The editor state passes on its current timeline's notices itself.
    void subscribeToNested();

    // Recording flow. None of them throws; failures end in `errorMessage`.
    void startRecording();
    void stopRecording();
    // Opens a take found unfinished after a crash in the editor, as a stopped take would open. Only
    // from the setup phase: a take or a project in hand is never replaced.
    bool openFoundTake(const RecordingSession& session);
    void restartRecording();
    void discardAndReset();

    // Project and style-preset flows; each reports its failures through `errorMessage` and the
    // "Error" usage event. A save copies its media on a worker; a save asked for while one runs is
    // done after it, a Save As then is ignored.
    void saveProject();
    void saveProjectAs();
    void openProject();
    void exportStylePreset();
    void importStylePreset();
    void importStylePreset(const std::filesystem::path& package);
    void applyImportedStylePreset(const StylePreset& preset);
    // Applies the preset at once, or, when it names files outside its package, once the user has
    // answered the notice about them.
    void applyImportedStylePreset(ImportedStylePreset imported);

signals:
    void changed();
    void phaseChanged();
    void instantCompositeURLChanged();
    void instantCompositeWarningChanged();
    void instantSetupEditingDefaultChanged();
    void instantSetupReturnPhaseChanged();
    void editorStateChanged();
    void exportSettingsChanged();
    void errorMessageChanged();
    void toastMessageChanged();
    void mediaNoticesChanged();
    void currentProjectURLChanged();
    void saveProgressChanged();
    void isSessionRestoredChanged();
    void isAuthenticatedChanged();
    void authUserChanged();
    void needsReAuthChanged();
    void hasScreenRecordingPermissionChanged();
    void screenPermissionStaleChanged();
    void isUpdateRequiredChanged();
    void updateMessageChanged();
    void hasCompletedOnboardingChanged();
    void backgroundExportProgressChanged();
    void isBackgroundExportingChanged();

private:
    template <class T, class Signal>
    void assign(T& field, T value, Signal signal);

    void scheduleCountdown(int seconds);
    void beginCapture();
    QCoro::Task<void> runStart();
    QCoro::Task<void> runStop();
    // The coordinator could not go on with the take: it is stopped, and `message` shown after.
    void recordingInterrupted(const QString& message);
    void applyRecordingResolution(const RecordingSession& session);
    void replaceEditorState();
    void clearRecordingOverlays();
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    // Sends "Error" and sets `errorMessage` to `prefix` and the error's text.
    void reportFailure(const char* prefix, const char* errorType, std::exception_ptr error);
    void setSaveProgress(std::optional<double> progress);

    QCoro::Task<void> runSaveProject();
    QCoro::Task<void> runSaveProjectAs();
    QCoro::Task<void> runOpenProject();
    QCoro::Task<void> runExportStylePreset();
    QCoro::Task<void> runImportStylePreset();
    QCoro::Task<void> runImportStylePresetFrom(std::filesystem::path package);
    // The style preset waiting on the user's answer, while its notices are still up.
    std::unique_ptr<ImportedStylePreset> takePendingPreset();
    // The program's own folders, whose files a document may name without asking.
    std::vector<std::filesystem::path> ownMediaFolders() const;

    EditorPreferences preferences_;
    AppStateServices services_;
    TimerSource* timers_;

    AppPhase phase_ = AppPhase::setup();
    std::optional<std::filesystem::path> instantCompositeURL_;
    std::optional<std::string> instantCompositeWarning_;
    bool instantSetupEditingDefault_ = false;
    std::optional<RecordingMode> modeBeforeDefaultEditor_;
    AppPhase instantSetupReturnPhase_ = AppPhase::setup();
    std::unique_ptr<RecordingCoordinator> recordingCoordinator_;
    std::unique_ptr<EditorState> editorState_;
    ExportSettings exportSettings_;
    std::optional<std::string> errorMessage_;
    std::optional<Point> pendingRecordingBarCenter_;
    std::optional<std::string> toastMessage_;
    std::vector<MediaNotice> mediaNotices_;
    // A style preset imported and waiting for the user's answer about its files outside.
    std::unique_ptr<ImportedStylePreset> pendingPreset_;
    std::optional<std::filesystem::path> currentProjectURL_;
    std::optional<double> saveProgress_;
    bool saveQueued_ = false;
    bool savePanelOpen_ = false;  // a save waits for the user to choose where
    bool isSessionRestored_ = false;
    bool isAuthenticated_ = false;
    std::optional<AuthUser> authUser_;
    bool needsReAuth_ = false;
    bool hasScreenRecordingPermission_ = false;
    bool screenPermissionStale_ = false;
    bool isUpdateRequired_ = false;
    std::string updateMessage_ = kDefaultUpdateMessage;
    bool hasCompletedOnboarding_ = false;
    double backgroundExportProgress_ = 0;
    bool isBackgroundExporting_ = false;
    std::shared_ptr<ExportService> backgroundExportService_;
    std::vector<QMetaObject::Connection> cancellables_;

    std::unique_ptr<TimerHandle> countdownTimer_;
    std::unique_ptr<TimerHandle> noAudioNoticeTimer_;
    // The take whose coordinator start or stop is awaited, if any.
    std::optional<std::uint64_t> startingTake_;
    std::optional<std::uint64_t> stoppingTake_;
    std::optional<std::string> interruption_;  // why the take was stopped, shown once it has
    std::uint64_t takeGeneration_ = 0;  // advanced by restart and discard
};

}  // namespace zelvo
