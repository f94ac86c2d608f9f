// The stop of a take: timers, trackers and every capture service in a fixed order, then the session.

#include "recording/DesktopRecordingCoordinator.h"
#include "recording/TakeRecord.h"

#include "capture/AtomicPauseFlag.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadReaper.h"

#include <cstdio>

namespace zelvo {

namespace fs = std::filesystem;

QCoro::Task<RecordingSession> DesktopRecordingCoordinator::stopRecording() {
    QPointer<DesktopRecordingCoordinator> self(this);
    if (activity_ == Activity::stopping && activityIsLive())
        throw Error(kRecordingErrorDomain, 103, "The recording is already stopping.");
    // A take still starting is stopped once its start has returned.
    co_await waitUntil([this] { return !(activity_ == Activity::starting && activityIsLive()); });
    if (!self) throw Error(kRecordingErrorDomain, 104, "No recording is running.");
    if (activity_ != Activity::recording) throw Error(kRecordingErrorDomain, 104, "No recording is running.");
    activity_ = Activity::stopping;
    activityTake_ = takeNumber_;
    setStopProgress(0);
    std::exception_ptr failure;
    std::optional<RecordingSession> session;
    try {
        session = co_await runStop(takeNumber_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        stopProgress_.reset();
        settle(Activity::idle);
    }
    if (failure) std::rethrow_exception(failure);
    removeTakeRecord(session->temporaryDirectory);
    co_return std::move(*session);
}

QCoro::Task<DesktopRecordingCoordinator::StoppedFiles> DesktopRecordingCoordinator::stopParts(
    RunningParts parts, StopPurpose purpose) {
    QPointer<DesktopRecordingCoordinator> self(this);
    StoppedFiles files;
    // The files' first times are on the take's time line, whose zero the pause flag holds until
    // every source has stopped.
    const std::optional<MediaTime> takeStart = pauseFlag_->startTime();
    const auto offsetOf = [&](const fs::path& file, const std::optional<MediaTime>& first) {
        if (takeStart && first && first->isNumeric()) files.startOffsets[file] = (*first - *takeStart).seconds();
    };
    // A kept take's stop tells how far it has come: the screen's movie takes the longest.
    const auto stepped = [&](double instantShare, double editShare) {
        if (purpose == StopPurpose::cleanUp) return;
        setStopProgress(purpose == StopPurpose::keepInstantTake ? instantShare : editShare);
    };
    // Every part stops whatever the others do, so no writer is left without its index.
    if (parts.screen) {
        try {
            co_await screenService_->stopCapturing();
        } catch (const Error& e) {
            log("[RC] \u26a0\ufe0f Screen stop failed: ", e.descriptionWithDomain(),
                "; stopping the other sources");
            files.screenError = e;
        }
        if (!self) co_return files;
        for (const auto& [file, first] : screenService_->recordedStartTimes()) offsetOf(file, first);
        stepped(0.2, 0.4);
    }
    if (parts.device) {
        files.device = co_await deviceService_->stopRecording();
        if (!self) co_return files;
        if (files.device) offsetOf(*files.device, deviceService_->recordedStartTime());
    }
    if (parts.camera) {
        files.camera = co_await cameraService_->stopRecording();
        if (!self) co_return files;
        if (files.camera) offsetOf(*files.camera, cameraService_->recordedStartTime());
        stepped(0.25, 0.5);
    }
    if (parts.microphone) {
        const double first = audioService_->firstSampleHostTime();
        const double requested = audioService_->recordingRequestHostTime();
        files.microphoneLatency = first > 0 && requested > 0 ? first - requested : 0;
        files.microphone = co_await audioService_->stopRecording();
        if (!self) co_return files;
        if (files.microphone) offsetOf(*files.microphone, audioService_->recordedStartTime());
        char line[64];
        std::snprintf(line, sizeof line, "[RC] Mic audio latency: %.3fs", files.microphoneLatency);
        log(line);
    }
    detachLiveConsumers();
    // Only now that nothing delivers any more: every buffer up to the last was moved by the pauses.
    pauseFlag_->reset();
    if (parts.compositor) {
        // Not the movie of a kept take (the stop finishes that itself): the writer only lets go.
        co_await parts.compositor->finish();
        // Its queues end on the reaper's thread, not here.
        releaseOffThread(std::move(parts.compositor));
        if (!self) co_return files;
    }
    if (parts.transcriber) {
        const bool keep = purpose != StopPurpose::cleanUp;
        // An Instant take's card does not wait for captions (up to 8 s when recognition lags behind
        // a busy take); what is not yet recognised would be missing, so the editor transcribes the
        // microphone's file itself if the take is opened there.
        const bool wait = purpose == StopPurpose::keepTake;
        files.segments = co_await parts.transcriber->finish(wait ? kLiveTranscriptionTimeout : 0);
        if (!self) co_return files;
        if (purpose == StopPurpose::keepInstantTake) files.segments.clear();
        if (keep) {
            const int rotations = parts.transcriber->rotations();
            log("[RC] Live transcription finished: ", files.segments.size(), " segments, ", rotations,
                " rotations");
            if (options_.track)
                options_.track(
                    "Live Transcription Completed",
                    {{"segments", static_cast<int>(files.segments.size())}, {"rotations", rotations}});
        }
    }
    co_return files;
}

QCoro::Task<RecordingSession> DesktopRecordingCoordinator::runStop(std::uint64_t take) {
    QPointer<DesktopRecordingCoordinator> self(this);
    // Exact to this moment, before the first wait; the pause state stays until every source stopped.
    const double duration = timer_.stop();
    stopTrackersAndPlayer();

    // What the take recorded, as it stands now: a discard during the stop empties the members.
    RunningParts parts = std::exchange(running_, RunningParts{});
    parts.screen = parts.device = parts.camera = parts.microphone = true;
    std::shared_ptr<LiveCompositor> compositor = std::exchange(parts.compositor, nullptr);
    if (options_.drawingOverlay) options_.drawingOverlay->setOnStrokesChanged({});
    const TakeState recorded = take_;
    const auto folder = temporaryDirectory_;
    const auto startTime = recordingStartTime_;
    std::vector<CursorEvent> cursorEvents = cursorTracker_.events();
    std::vector<KeyEvent> keyEvents = keyTracker_.events();

    StoppedFiles files =
        co_await stopParts(std::move(parts), compositor ? StopPurpose::keepInstantTake : StopPurpose::keepTake);
    if (!self) throw Error(kRecordingErrorDomain, 104, "No recording is running.");
    setStopProgress(compositor ? 0.3 : 0.6);
    if (files.screenError) {
        // The other files are finished and stay in the session folder.
        if (compositor) co_await compositor->finish();
        releaseOffThread(std::move(compositor));
        throw *files.screenError;
    }
    if (take != takeNumber_) {
        if (compositor) co_await compositor->finish();
        releaseOffThread(std::move(compositor));
        checkTake(take);
    }

    SessionAssemblyInput input;
    input.recorded.sources = recorded.sources;
    input.recorded.origins = recorded.origins;
    input.recorded.deviceSourceID = recorded.deviceSourceID;
    input.recorded.deviceFile = files.device;
    input.recorded.detectedDeviceResolution = deviceService_->detectedResolution();
    input.recorded.cameraFile = files.camera;
    input.recorded.cameraRecordingURL = recorded.cameraURL;
    input.recorded.selectedCameraDeviceID = settings_.selectedCameraDeviceID;
    input.recorded.availableCameras = cameraService_->availableCameras();
    input.recorded.temporaryDirectory = folder;
    input.returnedMicrophoneFile = files.microphone;
    input.audioRecordingURL = recorded.audioURL;
    ScreenCaptureService* screen = screenService_.get();
    QPointer<ScreenCaptureService> screenAlive(screen);
    input.systemAudioURL = [screenAlive](const Uuid& id) -> std::optional<fs::path> {
        if (!screenAlive) return std::nullopt;
        return screenAlive->systemAudioURL(id);
    };
    input.systemAudioMode = settings_.systemAudioMode;
    input.recordingMode = settings_.recordingMode;
    input.instantStartFailureWarning = recorded.instantWarning;
    input.liveCompositor = std::move(compositor);
    input.instantMetadata = recorded.instantMetadata;
    input.duration = duration;
    input.recordingStartTime = startTime;
    input.cursorEvents = std::move(cursorEvents);
    input.keyEvents = std::move(keyEvents);
    input.micAudioLatency = files.microphoneLatency;
    input.fileStartOffsets = std::move(files.startOffsets);
    input.liveTranscriptionSegments = std::move(files.segments);
    // The Instant movie's finish takes the rest of the way.
    const QPointer<DesktopRecordingCoordinator> progressing(this);
    input.instantProgress = [progressing](double done) {
        if (progressing) progressing->setStopProgress(0.3 + 0.7 * done);
    };

    SessionAssembly assembly = co_await assembleRecordingSession(std::move(input));
    if (!self) throw Error(kRecordingErrorDomain, 104, "No recording is running.");
    if (take == takeNumber_) {
        take_.sources = std::move(assembly.sources);
        take_.deviceSourceID = assembly.deviceSourceID;
        take_.cameraURL.reset();
        take_.cameraSourceID.reset();
        take_.audioURL.reset();
    }
    co_return std::move(assembly.session);
}

void DesktopRecordingCoordinator::setStopProgress(std::optional<double> progress) {
    if (progress == stopProgress_) return;
    stopProgress_ = progress;
    publish();
}

}  // namespace zelvo
