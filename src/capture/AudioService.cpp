#include "capture/AudioService.h"

#include "capture/AtomicPauseFlag.h"
#include "capture/MicrophoneBuffers.h"
#include "capture/WorkerTask.h"
#include "capture/WriterFailure.h"
#include "model/DiagnosticsLog.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/WriterError.h"

#include <qcoro/qcorotimer.h>

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <utility>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

// The device needs a moment to be free again after the meter let it go (USB microphones).
constexpr auto kMeterReleaseWait = 500ms;
constexpr auto kPreviousSessionWait = 300ms;
constexpr auto kDiscoveryRetryWait = 500ms;

// What the recording asks the sound server for; the server converts the device's format.
constexpr AudioFormat kRecordingFormat{48000, 2, AudioFormat::Sample::Float32};

struct ErrorCase {
    AudioServiceErrorCode code;
    const char* text;
};
constexpr ErrorCase kErrorCases[] = {
    {AudioServiceErrorCode::noInputSelected, "No audio input selected."},
    {AudioServiceErrorCode::cannotAddInput, "Cannot add audio input (no microphone available)."},
    {AudioServiceErrorCode::cannotAddOutput, "Cannot add audio output."},
};

std::string format(const char* pattern, auto... values) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

const char* grantedText(bool granted) { return granted ? "granted" : "denied"; }
const char* boolText(bool value) { return value ? "true" : "false"; }

std::string rateText(int rate) { return std::to_string(rate) + ".0"; }

}  // namespace

Error audioServiceError(AudioServiceErrorCode code) {
    for (const ErrorCase& entry : kErrorCases) {
        if (entry.code == code) return Error(kAudioServiceErrorDomain, static_cast<int>(code), entry.text);
    }
    return Error(kAudioServiceErrorDomain, static_cast<int>(code), "Audio input failed.");
}

struct AudioService::WriterState {
    std::filesystem::path url;
    std::filesystem::path debugURL;
    std::unique_ptr<MovieWriter> writer;  // made by the first buffer's set-up
    std::int64_t sampleCount = 0;
    bool configured = false;
    int needsDownmix = 0;
    SoundHold hold;
    WriterFailureHandler onFailure;
    std::optional<MediaTime> takeStart;  // where the file must begin, when the take has one
    std::optional<MediaTime> firstTime;  // on the take's time line
};

AudioService::AudioService(std::shared_ptr<AudioCapture> capture, AudioServiceOptions options)
    : capture_(std::move(capture)),
      options_(std::move(options)),
      sessionQueue_(std::make_shared<SerialQueue>("audio.session")),
      writerQueue_(std::make_shared<SerialQueue>("audio.writer")),
      monitorQueue_(std::make_shared<SerialQueue>("audio.monitor")) {
    if (!options_.clock) options_.clock = &HostClock::shared();
}

AudioService::~AudioService() {
    ++monitorGeneration_;
    alive_.reset();
    if (monitorSession_) monitorSession_->stop();
    if (captureSession_) captureSession_->stop();
    sessionQueue_.reset();
    monitorQueue_.reset();
    writerQueue_.reset();
}

void AudioService::setSelectedInput(std::optional<AudioSource> input) {
    selectedInput_ = std::move(input);
    emit selectedInputChanged();
}

void AudioService::setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag) {
    std::lock_guard lock(hooksLock_);
    pauseFlag_ = std::move(flag);
}

void AudioService::setLiveAudioTap(std::function<void(const AudioBuffer&)> tap) {
    std::lock_guard lock(hooksLock_);
    liveAudioTap_ = std::move(tap);
}

QCoro::Task<> AudioService::wait(std::chrono::milliseconds duration) {
    if (options_.delay) {
        co_await options_.delay(duration);
    } else {
        co_await QCoro::sleepFor(duration);
    }
}

CapturePermission AudioService::accessStatus() {
    std::lock_guard lock(captureLock_);
    return capture_->accessStatus();
}

std::optional<AudioSource> AudioService::findSource(const std::string& uniqueID) {
    std::lock_guard lock(captureLock_);
    try {
        for (AudioSource& source : capture_->sources()) {
            if (source.name == uniqueID && !source.isMonitor) return std::move(source);
        }
    } catch (const Error&) {
    }
    return std::nullopt;
}

// Discovery and permission

void AudioService::discoverInputs(bool autoSelect) {
    std::vector<AudioSource> inputs;
    std::optional<std::string> defaultName;
    {
        std::lock_guard lock(captureLock_);
        try {
            for (AudioSource& source : capture_->sources()) {
                if (!source.isMonitor) inputs.push_back(std::move(source));
            }
            defaultName = capture_->defaultSourceName();
        } catch (const Error& error) {
            log("[AudioService] ", error.description());
        }
    }
    availableInputs_ = std::move(inputs);
    emit availableInputsChanged();
    log(format("[AudioService] Discovered %d audio inputs", static_cast<int>(availableInputs_.size())));
    for (const AudioSource& input : availableInputs_)
        log(format("[AudioService]   - %s (%s)", input.description.c_str(), input.name.c_str()));

    if (!autoSelect || selectedInput_) return;
    // A monitor may be the server's default input; it carries the system's sound, not a voice.
    for (const AudioSource& input : availableInputs_) {
        if (defaultName && input.name == *defaultName) {
            setSelectedInput(input);
            log(format("[AudioService] Auto-selected: %s", input.description.c_str()));
            return;
        }
    }
}

QCoro::Task<> AudioService::requestPermissionAndDiscover() {
    const CapturePermission status = accessStatus();
    log(format(
        "[AudioService] Current audio authorization status: %d (0=notDetermined, 1=restricted, 2=denied, "
        "3=authorized)",
        static_cast<int>(status)));
    if (status == CapturePermission::Restricted || status == CapturePermission::Denied) {
        log("[AudioService] ⚠️ Audio permission denied/restricted");
    } else if (status == CapturePermission::NotDetermined) {
        const bool granted = accessStatus() == CapturePermission::Authorized;
        log(format("[AudioService] Permission request result: %s", grantedText(granted)));
    }
    discoverInputs(true);
    if (availableInputs_.empty() && accessStatus() == CapturePermission::Authorized) {
        log("[AudioService] No devices found, retrying...");
        co_await wait(kDiscoveryRetryWait);
        discoverInputs(true);
    }
}

QCoro::Task<bool> AudioService::ensureMicPermission() {
    log(format("[AudioService] ensureMicPermission: cached status=%d", static_cast<int>(accessStatus())));
    // Nothing prompts here: asking is probing the sound server again.
    const CapturePermission now = accessStatus();
    const bool granted = now == CapturePermission::Authorized;
    log(format("[AudioService] ensureMicPermission: requestAccess=%s, newStatus=%d", grantedText(granted),
               static_cast<int>(now)));
    if (!granted) {
        log("[AudioService] ⚠️ Mic permission not granted — opening the desktop's sound settings");
        if (options_.openPrivacySettings) options_.openPrivacySettings();
    }
    co_return granted;
}

void AudioService::enableVoiceProcessing(const AudioSource& device) {
    log(format(
        "[AudioService] Voice activity detection not supported on device %s (status=%d) — this is OK for "
        "most devices",
        device.name.c_str(), -1));
    log(format("[AudioService] Output ducking not supported on device %s (status=%d)", device.name.c_str(),
               -1));
    log(format("[AudioService] Voice processing setup complete for %s (deviceID=%s)",
               device.description.c_str(), device.name.c_str()));
}

// Recording

QCoro::Task<> AudioService::startRecording(std::filesystem::path url) {
    if (monitorSession_) {
        stopLevelMonitoring();
        // The meter's stop is queued; it must be over before the recording holds the device.
        co_await runOnQueue(*monitorQueue_, [] {});
        log("[AudioService] Waiting 500ms for USB device release after stopping level monitor...");
        co_await wait(kMeterReleaseWait);
    } else {
        stopLevelMonitoring();
    }
    if (captureSession_ || writerInstalled_) {
        log("[AudioService] ⚠️ Previous session still exists — stopping it first");
        co_await stopRecording();
        co_await wait(kPreviousSessionWait);
    }
    if (!selectedInput_) {
        log("[AudioService] ❌ No input selected");
        throw audioServiceError(AudioServiceErrorCode::noInputSelected);
    }
    const AudioSource selected = *selectedInput_;
    const std::filesystem::path debugURL = url.parent_path() / "debug_mic_tap.txt";
    const auto append = [&](const std::string& text) {
        try {
            if (options_.diagnostics) appendToFile(text, debugURL);
        } catch (const std::exception&) {
        }
    };

    const bool permitted = co_await ensureMicPermission();
    const CapturePermission status = accessStatus();
    log(format("[AudioService] startRecording: device=%s, permitted=%d, authStatus=%d, url=%s",
               selected.description.c_str(), permitted ? 1 : 0, static_cast<int>(status),
               url.filename().c_str()));
    append(std::string("startRecording: permitted=") + boolText(permitted) +
           ", authStatus=" + std::to_string(static_cast<int>(status)) + "\n");

    std::optional<AudioSource> device = findSource(selected.name);
    if (!device) {
        const std::string detail = "no input named " + selected.name;
        log(format("[AudioService] ❌ Cannot create input (attempt 1): %s", detail.c_str()));
        append("ERROR creating input (attempt 1): " + detail + "\n");
        const bool granted = accessStatus() == CapturePermission::Authorized;
        log(format("[AudioService] Retry permission: %s", grantedText(granted)));
        if (!granted) {
            log("[AudioService] ⚠️ Permission denied — opening the desktop's sound settings");
            if (options_.openPrivacySettings) options_.openPrivacySettings();
            throw audioServiceError(AudioServiceErrorCode::cannotAddInput);
        }
        device = findSource(selected.name);
        if (!device) {
            log(format("[AudioService] ❌ Cannot create input (attempt 2): %s", detail.c_str()));
            append("ERROR creating input (attempt 2): " + detail + "\n");
            if (options_.openPrivacySettings) options_.openPrivacySettings();
            throw audioServiceError(AudioServiceErrorCode::cannotAddInput);
        }
        log("[AudioService] ✅ Input created on retry");
        append("Input created on retry after permission grant\n");
    }
    enableVoiceProcessing(*device);
    append("Voice processing setup attempted for " + device->description + "\n");
    append("Session configured: input=" + device->description + "\n");

    std::error_code ignored;
    std::filesystem::remove(url, ignored);
    if (!std::filesystem::is_directory(url.parent_path(), ignored)) {
        const Error error = writerError(WriterErrorCode::CannotCreateFile,
                                        "The file “" + url.filename().string() + "” could not be created.");
        log(format("[AudioService] ❌ Cannot create writer: %s", error.description().c_str()));
        append("ERROR creating writer: " + error.descriptionWithDomain() + "\n");
        throw error;
    }
    log(format("[AudioService] Device activeFormat: rate=%.0f channels=%d",
               double(device->nativeFormat.sampleRate), device->nativeFormat.channels));
    append("Device activeFormat: rate=" + rateText(device->nativeFormat.sampleRate) +
           " ch=" + std::to_string(device->nativeFormat.channels) + "\n");
    log("[AudioService] Writer created (deferred setup), will configure on first sample");

    recordingURL_ = url;
    streamError_.reset();
    firstSampleHostTime_ = 0;
    recordingRequestHostTime_ = options_.clock->nowSeconds();
    auto state = std::make_unique<WriterState>();
    state->url = url;
    state->debugURL = debugURL;
    state->onFailure = emitOnMainThread(this, &AudioService::writerFailed);
    writerInstalled_ = true;
    co_await runOnQueue(*writerQueue_, [&] { writerState_ = std::move(state); });
    log("[AudioService] Writer status: 0, sampleCount reset to 0");

    std::shared_ptr<AudioCaptureStream> stream;
    std::weak_ptr<int> alive = alive_;
    co_await runOnQueue(*sessionQueue_, [&] {
        AudioStreamCallbacks callbacks;
        callbacks.onBuffer = [this, alive](const AudioBuffer& buffer) {
            if (auto token = alive.lock()) captureOutput(buffer, Session::Recording);
        };
        callbacks.onStop = [this, alive](const Error& error) {
            postToMainThread(alive, [this, error] {
                log("[AudioService] ❌ Input stopped during the recording: ", error.description());
                streamError_ = error;
                emit inputLost();
            });
        };
        try {
            std::lock_guard lock(captureLock_);
            stream =
                capture_->startStream(device->name, kRecordingFormat, writerQueue_, std::move(callbacks));
        } catch (const Error& error) {
            log("[AudioService] ", error.description());
        }
    });
    const bool running = stream != nullptr;
    log(format("[AudioService] Capture session started running=%d", running ? 1 : 0));
    append(std::string("Capture session started, running=") + boolText(running) + "\n");
    if (!running) {
        log("[AudioService] ❌ Session failed to start!");
        append("ERROR: Session failed to start!\n");
    }
    captureSession_ = stream;
    setRecording(running);
    if (!running) {
        log("[AudioService] ❌ Recording FAILED to start — session not running");
        replaceDiagnosticFile("Session FAILED to start for device=" + device->description + "\n");
        throw audioServiceError(AudioServiceErrorCode::cannotAddInput);
    }
    log(format("[AudioService] ✅ Recording started → %s", url.filename().c_str()));
    replaceDiagnosticFile("Session running=true, device=" + device->description + ", uid=" + device->name +
                          ", waiting for first sample...\n");
}

QCoro::Task<std::optional<std::filesystem::path>> AudioService::stopRecording() {
    log("[AudioService] stopRecording called");
    std::shared_ptr<AudioCaptureStream> session = std::move(captureSession_);
    captureSession_.reset();
    recordingURL_.reset();
    setRecording(false);
    // The stream first: once it has stopped no buffer can reach the writer being finished.
    if (session) co_await runOnQueue(*sessionQueue_, [&] { session->stop(); });
    std::unique_ptr<WriterState> state;
    std::shared_ptr<AtomicPauseFlag> flag;
    std::function<void(const AudioBuffer&)> tap;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
        tap = liveAudioTap_;
    }
    co_await runOnQueue(*writerQueue_, [&] {
        // What the input handed over ahead of the clock, up to the stop.
        if (writerState_ && flag)
            for (const AudioBuffer& part : writerState_->hold.drain(*flag))
                writeRecorded(*writerState_, part, 0, tap);
        state = std::move(writerState_);
    });
    writerInstalled_ = false;
    recordedStartTime_.reset();
    if (!state) co_return std::nullopt;
    recordedStartTime_ = state->firstTime;

    std::shared_ptr<MovieWriter> writer = std::move(state->writer);
    // A file that failed keeps what was whole of it; only one that kept nothing is lost.
    const auto lost = [&] {
        const auto error = writer->error();
        if (writer->keptWhatWasWritten()) {
            log(format("[AudioService] ⚠️ stopRecording: writer failed, keeping what was written: %s",
                       error ? error->description().c_str() : "unknown"));
            return false;
        }
        log(format("[AudioService] ❌ stopRecording: writer FAILED, audio unrecoverable: %s",
                   error ? error->description().c_str() : "unknown"));
        return true;
    };
    if (writer && writer->status() == MovieWriter::Status::Writing) {
        auto finishing = runOnWorker([writer] {
            writer->markAsFinished(MediaKind::Audio);
            writer->finishWriting();
            return writer->waitUntilDone();
        });
        const MovieWriter::Status finished = co_await finishing;
        if (finished == MovieWriter::Status::Failed && lost()) co_return std::nullopt;
    } else if (writer && writer->status() == MovieWriter::Status::Failed && lost()) {
        co_return std::nullopt;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(state->url, ec);
    const std::uintmax_t size = exists ? std::filesystem::file_size(state->url, ec) : 0;
    const std::uintmax_t bytes = ec ? 0 : size;
    log(format("[AudioService] ✅ stopRecording: file=%s exists=%d (%d bytes, %lld samples written)",
               state->url.filename().c_str(), exists ? 1 : 0, static_cast<int>(bytes),
               static_cast<long long>(state->sampleCount)));
    if (bytes > 0) co_return state->url;
    co_return std::nullopt;
}

void AudioService::captureOutput(const AudioBuffer& buffer, Session session) {
    const float peak = peakLevel(buffer);
    postToMainThread(this, [this, peak] { setAudioLevel(peak); });
    // Meter buffers stop here: they must never reach a recording's tap or writer.
    if (session == Session::Meter) return;

    std::shared_ptr<AtomicPauseFlag> flag;
    std::function<void(const AudioBuffer&)> tap;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
        tap = liveAudioTap_;
    }
    WriterState* state = writerState_.get();
    if (!state) {
        if (tap && !(flag && flag->isPaused())) tap(buffer);
        return;
    }
    if (!flag) return writeRecorded(*state, buffer, peak, tap);
    if (!state->configured) state->takeStart = flag->startTime();
    for (const AudioBuffer& part : state->hold.take(buffer, *flag, options_.clock->now()))
        writeRecorded(*state, part, peak, tap);
}

// The live tap hears what the file holds, so the live captions' times are the take's.
void AudioService::writeRecorded(WriterState& state, const AudioBuffer& part, float peak,
                                 const std::function<void(const AudioBuffer&)>& tap) {
    // An input that began delivering after the take started: the file still begins with the take,
    // silent until the first sound came.
    if (!state.configured && state.takeStart) {
        const MediaTime start = *std::exchange(state.takeStart, std::nullopt);
        for (AudioBuffer& silence : silenceBetween(start, part)) writeRecorded(state, silence, 0, tap);
    }
    if (tap) tap(part);
    AudioBuffer retimed = part;
    const std::int64_t n = ++state.sampleCount;
    if (!state.configured && !configureWriter(state, retimed)) return;
    MovieWriter* writer = state.writer.get();
    if (!writer) return;
    if (state.needsDownmix != 0) {
        if (auto reduced = downmixBuffer(retimed, state.needsDownmix, 2)) retimed = std::move(*reduced);
    }
    const MovieWriter::Status status = writer->status();
    if (status == MovieWriter::Status::Writing) {
        if (writer->isReadyForMoreMediaData(MediaKind::Audio)) {
            if (retimed.format.sample == AudioFormat::Sample::Float32) {
                writer->appendAudio(retimed.floats(), retimed.frameCount, retimed.presentationTime);
            } else {
                writer->appendAudio(retimed.int16s(), retimed.frameCount, retimed.presentationTime);
            }
            if (n < 6 || n % 500 == 0)
                log(format("[AudioService] sample#%lld peak=%.4f", static_cast<long long>(n), double(peak)));
        }
    } else if (status == MovieWriter::Status::Failed && n <= 3) {
        const auto error = writer->error();
        const std::string text = "[AudioService] ❌ Writer failed at sample#" + std::to_string(n) + ": " +
                                 (error ? error->description() : std::string("?")) + " | " +
                                 (error ? error->descriptionWithDomain() : std::string()) + "\n";
        log(text);
        replaceDiagnosticFile(text);
    }
}

bool AudioService::configureWriter(WriterState& state, const AudioBuffer& first) {
    state.configured = true;
    if (!first.data) {
        log("[AudioService] ❌ No format description in first sample");
        return false;
    }
    const AudioFormat& f = first.format;
    const int bytesPerSample = f.bytesPerSample();
    const int reported = f.channels;
    const std::int64_t dataLength = static_cast<std::int64_t>(first.data->size());
    const int dataChannels =
        first.frameCount > 0
            ? static_cast<int>(dataLength / (bytesPerSample * std::int64_t{first.frameCount}))
            : reported;
    const int frameChannels = f.bytesPerFrame() != 0 ? f.bytesPerFrame() / bytesPerSample : reported;
    const int actual = std::max({reported, dataChannels, frameChannels});
    const int output = std::min(actual, 2);
    if (actual > 2) {
        state.needsDownmix = actual;
        log(format("[AudioService] ⚠️ Will downmix %dch → %dch on each sample", actual, output));
    }
    const bool isFloat = f.sample == AudioFormat::Sample::Float32;
    const int flags = isFloat ? 9 : 12;  // float or signed integer, packed
    const std::string text =
        "First sample: rate=" + rateText(f.sampleRate) + " reportedCh=" + std::to_string(reported) +
        " dataCh=" + std::to_string(dataChannels) + " frameCh=" + std::to_string(frameChannels) +
        " actualCh=" + std::to_string(actual) + " outCh=" + std::to_string(output) +
        " dataSize=" + std::to_string(dataLength) + " numFrames=" + std::to_string(first.frameCount) +
        " bitsPerCh=" + std::to_string(bytesPerSample * 8) +
        " bytesPerFrame=" + std::to_string(f.bytesPerFrame()) +
        " needsDownmix=" + std::to_string(state.needsDownmix) + " flags=" + std::to_string(flags) +
        " isFloat=" + boolText(isFloat) + " nonInterleaved=false bigEndian=false packed=true\n";
    log("[AudioService] ", text);
    replaceDiagnosticFile(text);
    try {
        if (options_.diagnostics) appendToFile(text, state.debugURL);
    } catch (const std::exception&) {
    }

    MovieWriterSettings settings;
    settings.container = MovieContainer::M4a;
    settings.fragmented = true;
    AudioSettings audio;
    audio.sampleRate = f.sampleRate;
    audio.channelCount = output;
    audio.sampleFormat = isFloat ? AudioSampleFormat::Float32 : AudioSampleFormat::Int16;
    audio.bitRate = actual > 1 ? 128000 : 64000;
    settings.audio = audio;
    std::unique_ptr<MovieWriter> writer;
    try {
        writer = std::make_unique<MovieWriter>(state.url, settings);
        writer->setFailureHandler(state.onFailure);
    } catch (const Error&) {
        log("[AudioService] ❌ Cannot add writer input");
        return false;
    }
    if (!writer->startWriting()) {
        const auto error = writer->error();
        log(format("[AudioService] ❌ startWriting failed: %s", error ? error->description().c_str() : "?"));
        return false;
    }
    writer->startSession(first.presentationTime);
    state.firstTime = first.presentationTime;
    state.writer = std::move(writer);
    firstSampleHostTime_ = options_.clock->nowSeconds();
    log(format("[AudioService] ✅ Writer configured: AAC %dch %.0fHz, first PTS=%.3fs, latency=%.3fs", output,
               double(f.sampleRate), first.presentationTime.seconds(),
               firstSampleHostTime_.load() - recordingRequestHostTime_.load()));
    return true;
}

// Level meter

void AudioService::setAudioLevel(float level) {
    audioLevel_ = level;
    emit audioLevelChanged();
}

void AudioService::setRecording(bool recording) {
    isRecording_ = recording;
    emit isRecordingChanged();
}

void AudioService::startLevelMonitoring() {
    if (!selectedInput_) {
        log("[AudioService] startLevelMonitoring: no device selected");
        return;
    }
    if (monitorSession_ || isStartingMonitor_) return;
    const CapturePermission status = accessStatus();
    if (status == CapturePermission::Authorized) {
        isStartingMonitor_ = true;
        log(format("[AudioService] startLevelMonitoring: device=%s uid=%s",
                   selectedInput_->description.c_str(), selectedInput_->name.c_str()));
        const std::uint64_t generation = ++monitorGeneration_;
        std::weak_ptr<int> alive = alive_;
        sessionQueue_->async([this, alive, uid = selectedInput_->name, generation] {
            if (auto token = alive.lock()) startEngineMonitoringDirect(uid, generation);
        });
    } else if (status == CapturePermission::NotDetermined) {
        if (accessStatus() == CapturePermission::Authorized) {
            postToMainThread(this, [this] { startLevelMonitoring(); });
        } else {
            log("[AudioService] Microphone permission denied — level meter unavailable");
        }
    } else {
        log("[AudioService] Microphone permission not granted — level meter unavailable");
    }
}

void AudioService::reportMonitor(const std::string& message) {
    log("[AudioService] ", message);
    try {
        if (!options_.diagnosticsFolder.empty() && options_.diagnostics)
            appendToFile(message + "\n", options_.diagnosticsFolder / "tarnwick_monitor.log");
    } catch (const std::exception&) {
    }
}

void AudioService::startEngineMonitoringDirect(const std::string& targetUID, std::uint64_t generation) {
    const auto fail = [this](const std::string& message) {
        reportMonitor(message);
        postToMainThread(this, [this] { isStartingMonitor_ = false; });
    };
    const std::optional<AudioSource> device = findSource(targetUID);
    if (!device) return fail("Monitor: no PulseAudio source for UID=" + targetUID);
    std::shared_ptr<AudioCaptureStream> stream;
    std::weak_ptr<int> alive = alive_;
    AudioStreamCallbacks callbacks;
    callbacks.onBuffer = [this, alive](const AudioBuffer& buffer) {
        if (auto token = alive.lock()) captureOutput(buffer, Session::Meter);
    };
    try {
        std::lock_guard lock(captureLock_);
        stream = capture_->startStream(targetUID, std::nullopt, monitorQueue_, std::move(callbacks));
    } catch (const Error& error) {
        return fail("Monitor capture session failed: " + error.description());
    }
    reportMonitor("Level monitoring started (PulseAudio record stream, device=" + device->description + ")");
    postToMainThread(this, [this, stream, generation] {
        // A stop or a recording came first: this meter must not run.
        if (generation != monitorGeneration_.load() || captureSession_ || writerInstalled_) {
            stream->stop();
            return;
        }
        monitorSession_ = stream;
        isStartingMonitor_ = false;
    });
}

void AudioService::stopLevelMonitoring() {
    isStartingMonitor_ = false;
    ++monitorGeneration_;
    if (!monitorSession_) return;
    std::shared_ptr<AudioCaptureStream> session = std::move(monitorSession_);
    monitorSession_.reset();
    setAudioLevel(0);
    // The stream holds its queue: let the last of it go on the reaper's thread, never in the
    // queue's own task, which must not end the queue it runs on.
    monitorQueue_->async([session]() mutable {
        session->stop();
        releaseOffThread(std::move(session));
    });
    log("[AudioService] Level monitoring stopped (PulseAudio record stream) — device released");
}

void AudioService::replaceDiagnosticFile(const std::string& text) const {
    if (options_.diagnosticsFolder.empty() || !options_.diagnostics) return;
    try {
        const std::filesystem::path folder = ensurePrivateFolder(options_.diagnosticsFolder);
        FileDescriptor fd = openPrivateFile(folder, "audio_diag.txt", PrivateFileMode::replace);
        (void)!::write(fd.get(), text.data(), text.size());
    } catch (const std::exception&) {
    }
}

}  // namespace zelvo
