#pragma once
// The microphone service: lists the sound server's inputs, holds the chosen microphone, records it
// into an AAC file whose times leave pauses out, and meters it for the level bars.
// Thread: main thread; buffers of the recording arrive on "audio.writer", of the meter on
// "audio.monitor"; streams are started on "audio.session".

#include "platform/capture/AudioCapture.h"
#include "platform/core/Error.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QObject>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;
class Clock;
class SerialQueue;

inline constexpr const char* kAudioServiceErrorDomain = "Zelvo.AudioServiceError";

enum class AudioServiceErrorCode : int {
    noInputSelected = 1,  // "No audio input selected."
    cannotAddInput = 2,   // "Cannot add audio input (no microphone available)."
    cannotAddOutput = 3,  // "Cannot add audio output."
};

Error audioServiceError(AudioServiceErrorCode code);

struct AudioServiceOptions {
    // Waits of the start sequence and the discovery retry; a Qt timer unless a test replaces it.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> delay;
    const Clock* clock = nullptr;  // the host clock unless given
    // Opens the desktop's microphone privacy settings, where there are any.
    std::function<void()> openPrivacySettings;
    // Holds the diagnostic files that are not part of a session; none are written without it.
    std::filesystem::path diagnosticsFolder;
    bool diagnostics = false;  // the diagnostic files are written only with it on
};

class AudioService final : public QObject {
    Q_OBJECT

public:
    explicit AudioService(std::shared_ptr<AudioCapture> capture, AudioServiceOptions options = {});
    ~AudioService() override;

    const std::vector<AudioSource>& availableInputs() const { return availableInputs_; }
    const std::optional<AudioSource>& selectedInput() const { return selectedInput_; }
    void setSelectedInput(std::optional<AudioSource> input);
    float audioLevel() const { return audioLevel_; }
    bool isRecording() const { return isRecording_; }

    // Set by the coordinator before a recording starts.
    void setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag);
    // Receives every recorded buffer that is not dropped for a pause, with its captured times.
    void setLiveAudioTap(std::function<void(const AudioBuffer&)> tap);

    QCoro::Task<> requestPermissionAndDiscover();
    void discoverInputs(bool autoSelect);
    QCoro::Task<bool> ensureMicPermission();

    // Throws an AudioServiceError or the writer's error.
    QCoro::Task<> startRecording(std::filesystem::path url);
    // The file when it exists with content.
    QCoro::Task<std::optional<std::filesystem::path>> stopRecording();
    // Seconds of the host clock; 0 until known. Their difference is the microphone's latency.
    double firstSampleHostTime() const { return firstSampleHostTime_.load(); }
    double recordingRequestHostTime() const { return recordingRequestHostTime_.load(); }
    // Where the last recording's file starts, on the take's time line (host-clock seconds moved back
    // by the pauses before it); none without a file. Set by stopRecording().
    const std::optional<MediaTime>& recordedStartTime() const { return recordedStartTime_; }
    // Why the recorded input stopped delivering before the recording was stopped, if it did.
    const std::optional<Error>& streamError() const { return streamError_; }

    void startLevelMonitoring();
    void stopLevelMonitoring();
    // The meter is running (its stream was built and installed on the main thread).
    bool isLevelMonitoring() const { return monitorSession_ != nullptr; }

    // The sound server offers neither voice-activity detection nor ducking as input properties;
    // this only logs so.
    static void enableVoiceProcessing(const AudioSource& device);

signals:
    void availableInputsChanged();
    void selectedInputChanged();
    void audioLevelChanged();
    void isRecordingChanged();
    // The recording's file failed while it was written (a full disk); what was whole is kept.
    void writerFailed(const zelvo::Error& error);
    // The recorded input vanished; streamError() says why.
    void inputLost();

private:
    enum class Session { Recording, Meter };
    struct WriterState;

    void captureOutput(const AudioBuffer& buffer, Session session);
    bool configureWriter(WriterState& state, const AudioBuffer& first);
    void writeRecorded(WriterState& state, const AudioBuffer& part, float peak,
                       const std::function<void(const AudioBuffer&)>& tap);
    void startEngineMonitoringDirect(const std::string& targetUID, std::uint64_t generation);
    void reportMonitor(const std::string& message);
    void setAudioLevel(float level);
    void setRecording(bool recording);
    void replaceDiagnosticFile(const std::string& text) const;
    CapturePermission accessStatus();
    std::optional<AudioSource> findSource(const std::string& uniqueID);
    QCoro::Task<> wait(std::chrono::milliseconds duration);

    std::shared_ptr<AudioCapture> capture_;
    std::mutex captureLock_;  // the capture seam is used from the main thread and the session queue
    AudioServiceOptions options_;

    std::vector<AudioSource> availableInputs_;
    std::optional<AudioSource> selectedInput_;
    float audioLevel_ = 0;
    bool isRecording_ = false;

    // Main-thread copies of the recording.
    std::shared_ptr<AudioCaptureStream> captureSession_;
    std::optional<std::filesystem::path> recordingURL_;
    std::optional<Error> streamError_;
    std::optional<MediaTime> recordedStartTime_;

    // Touched only on the writer queue once a recording runs (installed and taken there too).
    std::unique_ptr<WriterState> writerState_;
    // The main thread's view: a writer state is installed or on its way.
    bool writerInstalled_ = false;
    std::atomic<double> firstSampleHostTime_{0};
    std::atomic<double> recordingRequestHostTime_{0};

    mutable std::mutex hooksLock_;
    std::shared_ptr<AtomicPauseFlag> pauseFlag_;
    std::function<void(const AudioBuffer&)> liveAudioTap_;

    std::shared_ptr<AudioCaptureStream> monitorSession_;
    bool isStartingMonitor_ = false;
    // A meter built for an older generation is stopped instead of installed.
    std::atomic<std::uint64_t> monitorGeneration_{0};

    std::shared_ptr<SerialQueue> sessionQueue_;
    std::shared_ptr<SerialQueue> writerQueue_;
    std::shared_ptr<SerialQueue> monitorQueue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
