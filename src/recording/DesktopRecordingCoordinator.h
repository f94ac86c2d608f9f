#pragma once
// The recording engine of the desktop: owns the four capture services and the one pause flag they
// share, publishes and saves the "rc." recording choices, and starts, pauses, stops and discards a
// take into its own private session folder, turning a stopped take into its RecordingSession.
// A start, a stop and a discard never overlap: a stop waits for a start still running, a start for
// the services a discard is still stopping, and a folder is deleted only once nothing writes into it.
// Thread: main thread; the services deliver on their own queues.

#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "capture/DeviceService.h"
#include "capture/ScreenCaptureService.h"
#include "recording/CursorTracker.h"
#include "recording/ImportedVideoPlayer.h"
#include "recording/InstantCompositionBuilder.h"
#include "recording/KeyTracker.h"
#include "recording/LiveCompositor.h"
#include "recording/LiveTranscriber.h"
#include "recording/RecordingCoordinator.h"
#include "recording/RecordingOverlays.h"
#include "recording/RecordingSettings.h"
#include "recording/RecordingTimer.h"
#include "recording/SessionAssembly.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;
class Clock;
class TimerSource;
class UserDefaults;

struct DesktopRecordingCoordinatorOptions {
    // The capture layer under the four services; all required.
    std::shared_ptr<ScreenCapture> screen;
    std::shared_ptr<AudioCapture> systemAudio;  // the monitor of the default output; none: no system sound
    std::shared_ptr<AudioCapture> microphones;
    std::shared_ptr<VideoCapture> cameras;
    std::shared_ptr<VideoCapture> devices;
    AudioServiceOptions audioServiceOptions;

    std::shared_ptr<PointerSampler> pointer;  // none: no cursor events are recorded
    InputTapFactory keyTap;  // the desktop-wide key and click tap; the X display's when empty
    std::function<bool()> isDrawing;          // the drawing panel has the pointer

    const Clock* clock = nullptr;      // media times; the host clock when null
    TimerSource* timers = nullptr;     // the Qt timers when null
    UserDefaults* defaults = nullptr;  // the program's store; required
    // Wall-clock date of a take's start (the session's date); the system clock when empty.
    std::function<std::chrono::system_clock::time_point()> wallClock;
    // Holds the session folders (the program's private takes folder); required.
    std::filesystem::path sessionRoot;
    std::optional<bool> diagnostics;  // the diagnostic files of a take; off when none

    // Instant mode: no factory means live compositing is unavailable (the take gets the warning).
    LiveCompositorFactory makeLiveCompositor;
    std::function<InstantPreferences()> instantPreferences;  // the defaults when empty
    // Live captions: none without a recogniser; no authorisation function means not authorised.
    LiveTranscriberFactory makeLiveTranscriber;
    std::function<QCoro::Task<bool>()> speechAuthorization;
    std::function<std::string()> locale;  // the system locale's name when empty

    CameraFloatingWindow* cameraBubble = nullptr;
    DrawingOverlayWindow* drawingOverlay = nullptr;
    ImportedVideoPlayerFactory importedVideoPlayer;  // none: the imported movie plays in no window
    std::function<void(std::string_view event, const nlohmann::json& properties)> track;
};

class DesktopRecordingCoordinator final : public RecordingCoordinator {
    Q_OBJECT

public:
    static constexpr double kLiveTranscriptionTimeout = 8;  // seconds the stop waits for captions

    explicit DesktopRecordingCoordinator(DesktopRecordingCoordinatorOptions options,
                                         QObject* parent = nullptr);
    ~DesktopRecordingCoordinator() override;

    // --- RecordingCoordinator
    int countdownSeconds() const override {
        return areaCountdown_ && sourceMode_.kind() == ScreenSourceKind::customRegion ? *areaCountdown_
                                                                                     : settings_.countdownSeconds;
    }
    // The countdown the area selector chose for the take its Record button starts. It holds while an
    // area stays the source, until a take starts or the bar's own countdown is chosen.
    void setAreaCountdown(std::optional<int> seconds) { areaCountdown_ = seconds; }
    RecordingMode recordingMode() const override { return settings_.recordingMode; }
    void setRecordingMode(RecordingMode mode) override;
    ScreenSourceKind sourceMode() const override { return sourceMode_.kind(); }
    // Full display, or the same kind again; an imported movie when one is chosen. Other kinds
    // need their window, region or device: setScreenSourceMode.
    void setSourceMode(ScreenSourceKind kind) override;
    bool highlightRecordedArea() const override { return settings_.highlightRecordedArea; }
    Rect captureRect() const override { return captureRect_; }
    // The frames of the displays a full-display take records (global top-left points); empty for
    // the other sources.
    const std::vector<Rect>& recordedDisplayFrames() const { return recordedDisplays_; }
    std::shared_ptr<LiveCompositor> liveCompositor() const override { return running_.compositor; }
    std::optional<double> availableDiskGB() const override;
    QCoro::Task<void> startRecording() override;
    QCoro::Task<RecordingSession> stopRecording() override;
    void discard() override;

    // --- services
    ScreenCaptureService& screenService() { return *screenService_; }
    CameraService& cameraService() { return *cameraService_; }
    AudioService& audioService() { return *audioService_; }
    DeviceService& deviceService() { return *deviceService_; }
    const std::shared_ptr<AtomicPauseFlag>& pauseFlag() const { return pauseFlag_; }

    // Permissions and device lists; on the first call (and the first after a discard) also the
    // saved settings, which are saved again on every change from then on.
    QCoro::Task<> initializeServices();
    // Forgets the take's events, sources and files (stops nothing; the capture area stays).
    void resetCaptureState();
    // False when no take runs or it already is paused (resumed).
    bool pauseRecording();
    bool resumeRecording();

    // --- published settings
    const RecordingSettings& settings() const { return settings_; }
    void setCountdownSeconds(int seconds);
    void setSelectedCameraDeviceID(std::optional<std::string> uniqueID);
    void setIsCapturingCursor(bool on);
    void setHideDesktopIcons(bool on);
    void setHideTrayIconWhileRecording(bool on);
    void setHighlightRecordedArea(bool on);
    void setOpenShareAfterRecording(bool on);
    void setSystemAudioMode(SystemAudioMode mode);
    const ScreenSourceMode& screenSourceMode() const { return sourceMode_; }
    void setScreenSourceMode(ScreenSourceMode mode);
    const std::set<std::uint32_t>& selectedDisplayIDs() const { return selectedDisplayIDs_; }
    void setSelectedDisplayIDs(std::set<std::uint32_t> ids);
    const std::optional<std::filesystem::path>& importedVideoURL() const { return importedVideoURL_; }
    void setImportedVideoURL(std::optional<std::filesystem::path> url);

    // --- live state
    double elapsedTime() const { return timer_.elapsedTime(); }
    bool isPaused() const { return timer_.isPaused(); }
    bool isInitialized() const { return isInitialized_; }
    // A start, a take or a stop is under way.
    bool isBusy() const { return activity_ != Activity::idle || teardowns_ > 0; }
    // How far the stop of the take has come, 0 to 1; none unless a stop runs. Each step publishes.
    std::optional<double> stopProgress() const { return stopProgress_; }

    // --- the current (or last) take
    const std::optional<std::filesystem::path>& temporaryDirectory() const { return temporaryDirectory_; }
    std::chrono::system_clock::time_point recordingStartTime() const { return recordingStartTime_; }
    const RecordedSourceMap& screenSourceURLs() const { return take_.sources; }
    const std::map<Uuid, Point>& screenSourceOrigins() const { return take_.origins; }
    const std::optional<Uuid>& primaryScreenSourceID() const { return take_.primarySourceID; }
    const std::optional<Uuid>& deviceSourceID() const { return take_.deviceSourceID; }
    const std::optional<std::filesystem::path>& cameraRecordingURL() const { return take_.cameraURL; }
    const std::optional<Uuid>& cameraSourceID() const { return take_.cameraSourceID; }
    const std::optional<std::filesystem::path>& audioRecordingURL() const { return take_.audioURL; }
    const std::optional<std::string>& instantStartFailureWarning() const { return take_.instantWarning; }
    const std::vector<CursorEvent>& capturedCursorEvents() const { return cursorTracker_.events(); }
    const std::vector<KeyEvent>& capturedKeyEvents() const { return keyTracker_.events(); }

signals:
    // Internal: a start, stop or discard finished its part; waiters look at the state again.
    void activitySettled();

private:
    enum class Activity { idle, starting, recording, stopping };

    // What the current take has running, so a failed start or a discard stops exactly that.
    struct RunningParts {
        bool screen = false;
        bool device = false;
        bool camera = false;
        bool microphone = false;
        std::shared_ptr<LiveCompositor> compositor;
        std::shared_ptr<LiveTranscriber> transcriber;
    };

    struct TakeState {
        RecordedSourceMap sources;
        std::map<Uuid, Point> origins;
        std::optional<Uuid> primarySourceID;
        std::optional<Uuid> deviceSourceID;
        std::optional<std::filesystem::path> cameraURL;
        std::optional<Uuid> cameraSourceID;
        std::optional<std::filesystem::path> audioURL;
        std::optional<std::string> instantWarning;
        std::vector<MetadataItem> instantMetadata;  // the movie's tags as chosen when the take began
        std::optional<std::string> interruption;    // why the take must stop, once a file failed
    };

    struct StoppedFiles {
        std::optional<Error> screenError;
        std::optional<std::filesystem::path> device;
        std::optional<std::filesystem::path> camera;
        std::optional<std::filesystem::path> microphone;
        double microphoneLatency = 0;
        std::vector<TranscriptionSegment> segments;
        // Seconds from the take's start to each finished file's first picture or sample.
        std::map<std::filesystem::path, double> startOffsets;
    };

    QCoro::Task<void> runStart(std::uint64_t take);
    QCoro::Task<void> startSource(std::uint64_t take, const std::filesystem::path& folder);
    QCoro::Task<void> startImportedVideo(std::uint64_t take, const std::filesystem::path& folder,
                                         const std::filesystem::path& movie);
    QCoro::Task<void> startInstantCompositor(std::uint64_t take, const std::filesystem::path& folder);
    QCoro::Task<void> startMicrophoneAndCamera(std::uint64_t take, const std::filesystem::path& folder);
    QCoro::Task<RecordingSession> runStop(std::uint64_t take);
    enum class StopPurpose { keepTake, keepInstantTake, cleanUp };
    // Stops the services of `parts` in the stop's order, whatever each of them does; only an
    // edited take waits for its captions.
    QCoro::Task<StoppedFiles> stopParts(RunningParts parts, StopPurpose purpose);
    // Ends a start that failed or was discarded: everything it had started stops.
    QCoro::Task<void> rollBackStart();
    // The start or stop under way belongs to a take that has not been discarded.
    bool activityIsLive() const { return activity_ != Activity::idle && activityTake_ == takeNumber_; }
    void settle(Activity activity);
    QCoro::Task<void> tearDown(RunningParts parts, std::optional<std::filesystem::path> folder,
                               bool waitForActivity);
    void stopTrackersAndPlayer();
    void detachLiveConsumers();
    // Throws when a discard has replaced the take `take` meanwhile.
    void checkTake(std::uint64_t take) const;
    QCoro::Task<void> waitUntil(std::function<bool()> ready);

    // A capture file failed while written: the take is to stop (told once it runs).
    void writerFailed(const Error& error);
    void setupChildObservers();
    void loadSavedSettings();
    void observeSettingsChanges();
    void settingChanged();
    // The session of the take as it started, for its record in the session folder.
    RecordingSession startedSession() const;
    void writeDiagnostic(const std::filesystem::path& folder, std::string_view name,
                         std::string_view text) const;
    std::filesystem::path sessionRoot() const;
    void publish() { emit changed(); }
    void setStopProgress(std::optional<double> progress);

    DesktopRecordingCoordinatorOptions options_;
    const Clock& clock_;
    TimerSource& timers_;
    UserDefaults& defaults_;

    std::shared_ptr<AtomicPauseFlag> pauseFlag_;
    std::unique_ptr<ScreenCaptureService> screenService_;
    std::unique_ptr<CameraService> cameraService_;
    std::unique_ptr<AudioService> audioService_;
    std::unique_ptr<DeviceService> deviceService_;
    RecordingTimer timer_;
    CursorTracker cursorTracker_;
    KeyTracker keyTracker_;

    RecordingSettings settings_;
    ScreenSourceMode sourceMode_;
    std::set<std::uint32_t> selectedDisplayIDs_;
    std::optional<std::filesystem::path> importedVideoURL_;
    bool isInitialized_ = false;
    bool liveTranscriptionEnabled_ = true;
    std::optional<double> stopProgress_;
    bool childObserversSet_ = false;
    bool savingSettings_ = false;
    QMetaObject::Connection microphoneChoiceConnection_;

    Activity activity_ = Activity::idle;
    std::uint64_t activityTake_ = 0;  // the take the running start or stop belongs to
    std::uint64_t takeNumber_ = 0;    // a start and a discard each begin a new one
    int teardowns_ = 0;               // discards still stopping what their take had running
    bool diagnosticsOn_ = false;      // read once per start
    MediaTime hostStartTime_;
    std::optional<std::filesystem::path> temporaryDirectory_;
    std::chrono::system_clock::time_point recordingStartTime_;
    std::optional<int> areaCountdown_;
    std::vector<Rect> recordedDisplays_;
    Rect captureRect_;
    TakeState take_;
    RunningParts running_;
    std::unique_ptr<ImportedVideoPlayer> importedVideoPlayer_;
};

}  // namespace zelvo
