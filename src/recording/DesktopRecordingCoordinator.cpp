#include "recording/DesktopRecordingCoordinator.h"

#include "capture/AtomicPauseFlag.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/RecordingDiagnostics.h"
#include "platform/core/TimerSource.h"
#include "platform/core/UserDefaults.h"
#include "recording/RecordingChecks.h"

#include <qcoro/qcorosignal.h>

#include <unistd.h>

namespace zelvo {

namespace {

const Clock& clockOf(const DesktopRecordingCoordinatorOptions& o) {
    return o.clock ? *o.clock : HostClock::shared();
}

TimerSource& timersOf(const DesktopRecordingCoordinatorOptions& o) {
    return o.timers ? *o.timers : QtTimerSource::shared();
}

UserDefaults& defaultsOf(const DesktopRecordingCoordinatorOptions& o) { return *o.defaults; }

std::shared_ptr<PointerSampler> pointerOf(const DesktopRecordingCoordinatorOptions& o) {
    if (o.pointer) return o.pointer;
    // No display to sample: every sample reads as unknown and nothing is recorded.
    struct NoPointer final : PointerSampler {
        std::optional<PointerSample> sample() override { return std::nullopt; }
    };
    return std::make_shared<NoPointer>();
}

// Clicks come through a tap like the keys', where there is a pointer to place them.
InputTapFactory tapOf(const DesktopRecordingCoordinatorOptions& o) {
    if (!o.pointer) return {};
    if (o.keyTap) return o.keyTap;
    return [](std::shared_ptr<SerialQueue> queue, InputTapCallbacks callbacks) {
        return startInputTapX11(std::move(queue), std::move(callbacks));
    };
}

}  // namespace

DesktopRecordingCoordinator::DesktopRecordingCoordinator(DesktopRecordingCoordinatorOptions options,
                                                         QObject* parent)
    : RecordingCoordinator(parent),
      options_(std::move(options)),
      clock_(clockOf(options_)),
      timers_(timersOf(options_)),
      defaults_(defaultsOf(options_)),
      pauseFlag_(std::make_shared<AtomicPauseFlag>()),
      screenService_(std::make_unique<ScreenCaptureService>(
          ScreenCaptureService::Dependencies{options_.screen, options_.systemAudio, &timers_})),
      cameraService_(std::make_unique<CameraService>(options_.cameras)),
      audioService_(std::make_unique<AudioService>(options_.microphones, options_.audioServiceOptions)),
      deviceService_(std::make_unique<DeviceService>(options_.devices)),
      timer_(*pauseFlag_, clock_, timers_, [this] { publish(); }),
      cursorTracker_(pointerOf(options_), clock_, timers_, options_.isDrawing, tapOf(options_)),
      keyTracker_(clock_, options_.keyTap) {
    connect(screenService_.get(), &ScreenCaptureService::writerFailed, this,
            &DesktopRecordingCoordinator::writerFailed);
    connect(cameraService_.get(), &CameraService::writerFailed, this,
            &DesktopRecordingCoordinator::writerFailed);
    connect(audioService_.get(), &AudioService::writerFailed, this,
            &DesktopRecordingCoordinator::writerFailed);
    connect(deviceService_.get(), &DeviceService::writerFailed, this,
            &DesktopRecordingCoordinator::writerFailed);
}

DesktopRecordingCoordinator::~DesktopRecordingCoordinator() {
    // The saved-settings subscription goes with the coordinator, never outlives it.
    QObject::disconnect(microphoneChoiceConnection_);
    savingSettings_ = false;
    cursorTracker_.stop();
    keyTracker_.stop();
}

std::optional<double> DesktopRecordingCoordinator::availableDiskGB() const {
    try {
        return zelvo::availableDiskGB(sessionRoot());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::filesystem::path DesktopRecordingCoordinator::sessionRoot() const {
    return ensurePrivateFolder(options_.sessionRoot);
}

// --- settings

void DesktopRecordingCoordinator::settingChanged() {
    if (savingSettings_) saveRecordingSettings(defaults_, settings_);
    publish();
}

#define ZELVO_SETTING_SETTER(Name, field, Type)          \
    void DesktopRecordingCoordinator::Name(Type value) { \
        if (settings_.field == value) return;            \
        settings_.field = std::move(value);              \
        settingChanged();                                \
    }

ZELVO_SETTING_SETTER(setRecordingMode, recordingMode, RecordingMode)
ZELVO_SETTING_SETTER(setSelectedCameraDeviceID, selectedCameraDeviceID, std::optional<std::string>)
ZELVO_SETTING_SETTER(setIsCapturingCursor, isCapturingCursor, bool)
ZELVO_SETTING_SETTER(setHideDesktopIcons, hideDesktopIcons, bool)
ZELVO_SETTING_SETTER(setHideTrayIconWhileRecording, hideTrayIconWhileRecording, bool)
ZELVO_SETTING_SETTER(setHighlightRecordedArea, highlightRecordedArea, bool)
ZELVO_SETTING_SETTER(setOpenShareAfterRecording, openShareAfterRecording, bool)
ZELVO_SETTING_SETTER(setSystemAudioMode, systemAudioMode, SystemAudioMode)

#undef ZELVO_SETTING_SETTER

void DesktopRecordingCoordinator::setCountdownSeconds(int seconds) {
    areaCountdown_.reset();
    if (settings_.countdownSeconds == seconds) return;
    settings_.countdownSeconds = seconds;
    settingChanged();
}

void DesktopRecordingCoordinator::setScreenSourceMode(ScreenSourceMode mode) {
    if (sourceMode_ == mode) return;
    sourceMode_ = std::move(mode);
    publish();
}

void DesktopRecordingCoordinator::setSourceMode(ScreenSourceKind kind) {
    if (kind == sourceMode_.kind()) return;
    if (kind == ScreenSourceKind::fullDisplay) {
        setScreenSourceMode(ScreenSourceMode{});
    } else if (kind == ScreenSourceKind::importedVideo && importedVideoURL_) {
        setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{importedVideoURL_->string()}});
    } else {
        log("[RC] Source mode ", static_cast<int>(kind), " needs its window, region or device; kept ",
            static_cast<int>(sourceMode_.kind()));
    }
}

void DesktopRecordingCoordinator::setSelectedDisplayIDs(std::set<std::uint32_t> ids) {
    if (selectedDisplayIDs_ == ids) return;
    selectedDisplayIDs_ = std::move(ids);
    publish();
}

void DesktopRecordingCoordinator::setImportedVideoURL(std::optional<std::filesystem::path> url) {
    if (importedVideoURL_ == url) return;
    importedVideoURL_ = std::move(url);
    publish();
}

void DesktopRecordingCoordinator::setupChildObservers() {
    if (childObserversSet_) return;
    childObserversSet_ = true;
    // Views watching the coordinator also hear of the screen, camera and microphone lists.
    auto* screen = screenService_.get();
    connect(screen, &ScreenCaptureService::changed, this, &DesktopRecordingCoordinator::publish);
    auto* camera = cameraService_.get();
    for (auto signal : {&CameraService::availableCamerasChanged, &CameraService::selectedCameraChanged,
                        &CameraService::isRunningChanged, &CameraService::previewImageChanged,
                        &CameraService::authorizationStatusChanged})
        connect(camera, signal, this, &DesktopRecordingCoordinator::publish);
    auto* audio = audioService_.get();
    for (auto signal : {&AudioService::availableInputsChanged, &AudioService::selectedInputChanged,
                        &AudioService::audioLevelChanged, &AudioService::isRecordingChanged})
        connect(audio, signal, this, &DesktopRecordingCoordinator::publish);
}

void DesktopRecordingCoordinator::loadSavedSettings() {
    loadRecordingSettings(defaults_, settings_);
    const SavedMicrophone microphone = loadMicrophoneChoice(defaults_);
    if (std::holds_alternative<NoMicrophone>(microphone)) {
        audioService_->setSelectedInput(std::nullopt);
    } else if (const auto* id = std::get_if<std::string>(&microphone)) {
        for (const auto& input : audioService_->availableInputs())
            if (input.name == *id) {
                audioService_->setSelectedInput(input);
                break;
            }
    }
    publish();
}

void DesktopRecordingCoordinator::observeSettingsChanges() {
    // One subscription at a time: a later first-time initialisation (after a discard) replaces it.
    QObject::disconnect(microphoneChoiceConnection_);
    savingSettings_ = true;
    saveRecordingSettings(defaults_, settings_);
    auto saveMicrophone = [this] {
        const auto& input = audioService_->selectedInput();
        saveMicrophoneChoice(defaults_, input ? std::optional<std::string>(input->name) : std::nullopt);
    };
    saveMicrophone();
    microphoneChoiceConnection_ =
        connect(audioService_.get(), &AudioService::selectedInputChanged, this, saveMicrophone);
}

QCoro::Task<> DesktopRecordingCoordinator::initializeServices() {
    QPointer<DesktopRecordingCoordinator> self(this);
    setupChildObservers();
    const bool wasInitialized = isInitialized_;
    if (!isInitialized_) {
        isInitialized_ = true;
        publish();
    }
    if (!wasInitialized) {
        co_await cameraService_->requestPermission();
        if (!self) co_return;
        co_await cameraService_->discoverCameras();
        if (!self) co_return;
    }
    co_await audioService_->requestPermissionAndDiscover();
    if (!self) co_return;
    if (cameraService_->availableCameras().empty()) {
        co_await cameraService_->discoverCameras();
        if (!self) co_return;
    }
    // Phones and capture cards are ordinary video devices here: nothing to admit before listing.
    deviceService_->discoverDevices();
    if (!wasInitialized) {
        loadSavedSettings();
        observeSettingsChanges();
    }
}

// --- per-take state

void DesktopRecordingCoordinator::writerFailed(const Error& error) {
    log("[RC] \u274c A file of the take failed: ", error.descriptionWithDomain());
    // A take discarded or already over keeps what its stop found.
    if (!activityIsLive() || activity_ == Activity::idle || take_.interruption) return;
    const std::filesystem::path takes =
        temporaryDirectory_ ? temporaryDirectory_->parent_path() : options_.sessionRoot;
    take_.interruption = interruptionText(error, takes);
    // A start still under way tells once the take runs.
    if (activity_ != Activity::starting) emit interrupted(QString::fromStdString(*take_.interruption));
}

void DesktopRecordingCoordinator::resetCaptureState() {
    cursorTracker_.clearEvents();
    keyTracker_.clearEvents();
    take_ = TakeState{};
}

bool DesktopRecordingCoordinator::pauseRecording() {
    if (activity_ != Activity::recording || !timer_.pause()) return false;
    if (importedVideoPlayer_) importedVideoPlayer_->pause();
    return true;
}

bool DesktopRecordingCoordinator::resumeRecording() {
    if (activity_ != Activity::recording || !timer_.resume()) return false;
    if (importedVideoPlayer_) importedVideoPlayer_->play();
    return true;
}

void DesktopRecordingCoordinator::checkTake(std::uint64_t take) const {
    if (take != takeNumber_) throw Error(kRecordingErrorDomain, 100, "The recording was discarded.");
}

QCoro::Task<void> DesktopRecordingCoordinator::waitUntil(std::function<bool()> ready) {
    while (!ready()) co_await qCoro(this, &DesktopRecordingCoordinator::activitySettled);
}

void DesktopRecordingCoordinator::writeDiagnostic(const std::filesystem::path& folder, std::string_view name,
                                                  std::string_view text) const {
    // Diagnostics are a help, never a reason to fail: a file that cannot be written is skipped.
    try {
        const FileDescriptor fd = openPrivateFile(folder, name, PrivateFileMode::replace);
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
    } catch (const std::exception&) {
    }
}

void DesktopRecordingCoordinator::stopTrackersAndPlayer() {
    cursorTracker_.stop();
    keyTracker_.stop();
    if (importedVideoPlayer_) {
        importedVideoPlayer_->pause();
        importedVideoPlayer_->close();
        importedVideoPlayer_.reset();
    }
}

void DesktopRecordingCoordinator::detachLiveConsumers() {
    screenService_->setLiveScreenSink(std::nullopt, {});
    cameraService_->setLiveCameraSink({});
    audioService_->setLiveAudioTap({});
    if (options_.drawingOverlay) options_.drawingOverlay->setOnStrokesChanged({});
}

// --- discard

void DesktopRecordingCoordinator::discard() {
    const Activity activity = activity_;
    ++takeNumber_;  // a start or stop still running sees that its take is gone
    timer_.discard();
    stopTrackersAndPlayer();
    resetCaptureState();
    auto folder = std::exchange(temporaryDirectory_, std::nullopt);
    isInitialized_ = false;

    if (activity == Activity::idle) {
        // Nothing writes into the folder any more.
        if (folder) {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        }
        publish();
        return;
    }
    // Still capturing (or starting, or stopping): the folder goes once every writer has finished.
    RunningParts parts;
    if (activity == Activity::recording) {
        parts = std::exchange(running_, RunningParts{});
        activity_ = Activity::idle;
    }
    publish();
    tearDown(std::move(parts), std::move(folder), activity != Activity::recording);
}

QCoro::Task<void> DesktopRecordingCoordinator::tearDown(RunningParts parts,
                                                        std::optional<std::filesystem::path> folder,
                                                        bool waitForActivity) {
    QPointer<DesktopRecordingCoordinator> self(this);
    ++teardowns_;
    // A start rolls back and a stop stops everything by itself; wait for either to end first.
    if (waitForActivity) co_await waitUntil([this] { return activity_ == Activity::idle; });
    if (!self) co_return;
    co_await stopParts(std::move(parts), StopPurpose::cleanUp);
    if (!self) co_return;
    if (folder) {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    }
    --teardowns_;
    emit activitySettled();
}

}  // namespace zelvo
