// The start of a take: pre-flight, session folder, the chosen source, the Instant compositor, the
// microphone with its captions, the camera, the trackers and the clock.

#include "recording/DesktopRecordingCoordinator.h"
#include "recording/TakeRecord.h"

#include "capture/AtomicPauseFlag.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/ThreadReaper.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/Asset.h"
#include "recording/ImportedMovieErrors.h"
#include "recording/RecordingChecks.h"

#include <qcoro/qcorofuture.h>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace zelvo {

namespace fs = std::filesystem;

namespace {

std::string modeText(const ScreenSourceMode& mode) {
    if (const auto* w = std::get_if<ScreenSourceMode::Window>(&mode.value))
        return "window(" + std::to_string(w->window.windowID) + ")";
    if (const auto* r = std::get_if<ScreenSourceMode::CustomRegion>(&mode.value))
        return "customRegion(" + std::to_string(r->display.displayID) + ", " + diagnosticRectText(r->rect) +
               ")";
    if (const auto* d = std::get_if<ScreenSourceMode::Device>(&mode.value))
        return "device(" + d->device.name + ")";
    if (const auto* i = std::get_if<ScreenSourceMode::ImportedVideo>(&mode.value))
        return "importedVideo(" + fs::path(i->path).filename().string() + ")";
    return "fullDisplay";
}

fs::path fileIn(const fs::path& folder, std::string_view prefix, std::string_view extension) {
    return folder / (std::string(prefix) + Uuid::random().toString() + std::string(extension));
}

struct ImportedMovieFacts {
    Size size{1920, 1080};
    std::optional<Error> failure;  // the worker hands its error over as a value
};

ImportedMovieFacts probeImportedMovie(const fs::path& movie) {
    ImportedMovieFacts facts;
    try {
        const AssetRef asset = Asset::openChosen(movie);
        const auto video = asset->tracks(MediaType::Video);
        if (video.empty()) throw importedMovieWithoutVideo(movie);
        const AssetTrack& track = video.front();
        const bool quarterTurn = track.rotationDegrees() % 180 != 0;
        const Size natural{std::abs(track.naturalSize.width), std::abs(track.naturalSize.height)};
        facts.size = quarterTurn ? Size{natural.height, natural.width} : natural;
    } catch (const std::exception& error) {
        facts.failure = importedMovieError(movie, error);
    }
    return facts;
}

std::optional<Error> copyImportedMovie(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::none, error);
    if (!error) return std::nullopt;
    return Error("Zelvo.FileError", error.value(),
                 "The movie \u201c" + from.filename().string() + "\u201d couldn't be copied (" + error.message() +
                     ").");
}

}  // namespace

void DesktopRecordingCoordinator::settle(Activity activity) {
    activity_ = activity;
    emit activitySettled();
    publish();
}

QCoro::Task<void> DesktopRecordingCoordinator::startRecording() {
    QPointer<DesktopRecordingCoordinator> self(this);
    if (activityIsLive()) throw Error(kRecordingErrorDomain, 101, "A recording is already running.");
    // A discarded take may still be stopping its services; the new one starts after them.
    co_await waitUntil([this] { return activity_ == Activity::idle && teardowns_ == 0; });
    if (!self) co_return;
    activity_ = Activity::starting;
    areaCountdown_.reset();  // the area selector's countdown was for this take only
    const std::uint64_t take = ++takeNumber_;
    activityTake_ = take;
    std::exception_ptr failure;
    try {
        co_await runStart(take);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        co_await rollBackStart();
        if (!self) co_return;
        settle(Activity::idle);
        std::rethrow_exception(failure);
    }
    settle(Activity::recording);
    writeTakeRecord(startedSession());
    if (take_.interruption) emit interrupted(QString::fromStdString(*take_.interruption));
}

RecordingSession DesktopRecordingCoordinator::startedSession() const {
    RecordingSession started;
    for (const auto& [id, entry] : take_.sources) {
        CapturedSource source;
        source.type = entry.type;
        source.displayName = entry.displayName;
        source.fileURL = entry.fileURL;
        source.nativeSize = entry.nativeSize;
        if (const auto origin = take_.origins.find(id); origin != take_.origins.end())
            source.screenOrigin = origin->second;
        source.isDeviceRecording = take_.deviceSourceID && id == *take_.deviceSourceID;
        started.capturedSources.push_back(std::move(source));
    }
    if (take_.cameraURL) {
        CapturedSource camera;
        camera.type = CapturedSourceType::camera;
        camera.displayName = "Camera";
        camera.fileURL = take_.cameraURL;
        camera.deviceID = settings_.selectedCameraDeviceID;
        camera.nativeSize = {1920, 1080};
        started.capturedSources.push_back(std::move(camera));
    }
    started.microphoneAudioURL = take_.audioURL;
    started.recordedAt = RecordingSession::referenceSeconds(recordingStartTime_);
    started.temporaryDirectory = temporaryDirectory_.value_or(std::filesystem::path());
    return started;
}

QCoro::Task<void> DesktopRecordingCoordinator::rollBackStart() {
    QPointer<DesktopRecordingCoordinator> self(this);
    if (activityTake_ == takeNumber_) stopTrackersAndPlayer();  // a discard has done so already
    RunningParts parts = std::exchange(running_, RunningParts{});
    co_await stopParts(std::move(parts), StopPurpose::cleanUp);
    if (!self) co_return;
    log("[RC] Start ended early: everything it had started is stopped again");
}

QCoro::Task<void> DesktopRecordingCoordinator::runStart(std::uint64_t take) {
    QPointer<DesktopRecordingCoordinator> self(this);
    const ScreenSourceKind kind = sourceMode_.kind();
    const bool capturesScreen = kind == ScreenSourceKind::window || kind == ScreenSourceKind::customRegion ||
                                kind == ScreenSourceKind::fullDisplay;

    // Screen access, checked again for the modes that read the screen.
    if (capturesScreen && !screenService_->isAuthorized()) {
        log("[RC] Pre-record: screen not authorized, re-checking permission");
        co_await screenService_->requestPermission();
        if (!self) co_return;
        checkTake(take);
        if (!screenService_->isAuthorized()) throw recordingError(RecordingError::noDisplayAvailable);
    }

    // Microphone pre-flight: the list is fresh and, unless switched off, an input is chosen.
    if (std::holds_alternative<NoMicrophone>(loadMicrophoneChoice(defaults_))) {
        log("[RC] Pre-record: user explicitly disabled mic \u2014 skipping audio discovery");
        audioService_->discoverInputs(false);
    } else if (audioService_->availableInputs().empty() || !audioService_->selectedInput()) {
        log("[RC] Pre-record: re-requesting audio permission and discovering inputs");
        co_await audioService_->requestPermissionAndDiscover();
        if (!self) co_return;
        checkTake(take);
    }

    // The session folder, private to the user.
    const fs::path folder = createPrivateFolder(sessionRoot(), "Zelvo_" + Uuid::random().toString());
    temporaryDirectory_ = folder;
    recordingStartTime_ = options_.wallClock ? options_.wallClock() : std::chrono::system_clock::now();
    resetCaptureState();
    // Until the take starts, below, what the sources capture is theirs to get ready with, not the
    // take's.
    pauseFlag_->awaitStart();

    screenService_->setPauseFlag(pauseFlag_);
    screenService_->setShowCursorInCapture(settings_.recordingMode == RecordingMode::instant);
    cameraService_->setPauseFlag(pauseFlag_);
    audioService_->setPauseFlag(pauseFlag_);
    const bool systemAudio = settings_.systemAudioMode != SystemAudioMode::none;
    screenService_->setCaptureSystemAudio(systemAudio);
    log("[RC] System audio mode: ", rawValue(settings_.systemAudioMode),
        " \u2192 captureSystemAudio=", systemAudio ? 1 : 0);

    diagnosticsOn_ = options_.diagnostics.value_or(false);
    const auto& input = audioService_->selectedInput();
    const std::string summary =
        "[RC] startRecording: sourceMode=" + modeText(sourceMode_) +
        ", availableDisplays=" + std::to_string(screenService_->availableDisplays().size()) +
        ", isAuthorized=" + (screenService_->isAuthorized() ? "true" : "false") +
        ", cameraID=" + settings_.selectedCameraDeviceID.value_or("nil") +
        ", micInput=" + (input ? input->description : std::string("nil")) +
        ", sysAudio=" + std::string(rawValue(settings_.systemAudioMode)) + "\n";
    if (diagnosticsOn_) writeDiagnostic(folder, "debug.txt", summary);
    log(std::string_view(summary).substr(0, summary.size() - 1));

    co_await startSource(take, folder);
    if (!self) co_return;
    if (settings_.recordingMode == RecordingMode::instant) {
        co_await startInstantCompositor(take, folder);
        if (!self) co_return;
    }
    co_await startMicrophoneAndCamera(take, folder);
}

QCoro::Task<void> DesktopRecordingCoordinator::startSource(std::uint64_t take, const fs::path& folder) {
    QPointer<DesktopRecordingCoordinator> self(this);
    const auto& mode = sourceMode_.value;
    recordedDisplays_.clear();
    if (std::holds_alternative<ScreenSourceMode::FullDisplay>(mode)) {
        std::vector<CaptureDisplay> displays;
        for (const auto& display : screenService_->availableDisplays())
            if (selectedDisplayIDs_.empty() || selectedDisplayIDs_.contains(display.displayID))
                displays.push_back(display);
        // A take with nothing on it would be reported as a recording.
        if (displays.empty()) throw recordingError(RecordingError::noDisplayAvailable);
        running_.screen = true;
        QCoro::Task<std::vector<StartedDisplayStream>> starting =
            screenService_->startCapturing(displays, folder);
        const auto started = co_await std::move(starting);
        if (!self) co_return;
        checkTake(take);
        Rect area;
        for (std::size_t i = 0; i < started.size(); ++i) {
            const auto& entry = started[i];
            const std::string name = started.size() == 1 ? "Display" : "Display " + std::to_string(i + 1);
            take_.sources.insert(entry.stream.sourceID, {entry.stream.movieURL, CapturedSourceType::screen,
                                                         name, entry.display.frame.size});
            take_.origins[entry.stream.sourceID] = entry.display.frame.origin;
            if (i == 0) take_.primarySourceID = entry.stream.sourceID;
            area = area.unionWith(entry.display.frame);
            recordedDisplays_.push_back(entry.display.frame);
        }
        captureRect_ = area;
        std::string ids;
        for (const auto& display : displays)
            ids += (ids.empty() ? "" : ", ") + std::to_string(display.displayID);
        log("[RC] fullDisplay: captureRect=", diagnosticRectText(captureRect_), ", displaySet=[", ids, "]");
    } else if (const auto* w = std::get_if<ScreenSourceMode::Window>(&mode)) {
        const CaptureWindow window = w->window;
        captureRect_ = window.frame;
        // Window titles carry document names and mail subjects: only the diagnostics log shows them.
        const std::string shownTitle = window.title.empty() ? "?"
                                       : diagnosticsOn_     ? window.title
                                                        : std::to_string(window.title.size()) + " characters";
        log("[RC] window: captureRect=", diagnosticRectText(captureRect_), ", title=", shownTitle);
        running_.screen = true;
        QCoro::Task<StartedScreenStream> starting = screenService_->startCapturingWindow(window, folder);
        const auto started = co_await std::move(starting);
        if (!self) co_return;
        checkTake(take);
        std::string name = window.title;
        if (name.empty() && window.owningApplication) name = window.owningApplication->applicationName;
        if (name.empty()) name = "Window";
        take_.sources.insert(started.sourceID,
                             {started.movieURL, CapturedSourceType::window, name, window.frame.size});
        take_.primarySourceID = started.sourceID;
    } else if (const auto* r = std::get_if<ScreenSourceMode::CustomRegion>(&mode)) {
        const ScreenSourceMode::CustomRegion region = *r;
        captureRect_ = region.rect;
        log("[RC] customRegion: captureRect=", diagnosticRectText(captureRect_));
        running_.screen = true;
        QCoro::Task<StartedScreenStream> starting =
            screenService_->startCapturingRegion(region.display, region.rect, folder);
        const auto started = co_await std::move(starting);
        if (!self) co_return;
        checkTake(take);
        take_.sources.insert(started.sourceID, {started.movieURL, CapturedSourceType::region, "Custom Region",
                                                region.rect.size});
        take_.primarySourceID = started.sourceID;
    } else if (const auto* d = std::get_if<ScreenSourceMode::Device>(&mode)) {
        const VideoDevice device = d->device;
        log("[RC] device: ", device.name);
        const Uuid id = Uuid::random();
        const fs::path file = folder / ("device_" + id.toString() + ".mov");
        deviceService_->setPauseFlag(pauseFlag_);
        running_.device = true;
        QCoro::Task<std::shared_ptr<DeviceStreamWriter>> starting = deviceService_->startRecording(device, file);
        co_await std::move(starting);
        if (!self) co_return;
        checkTake(take);
        // The real size replaces the placeholder at the stop.
        take_.sources.insert(id, {file, CapturedSourceType::screen, device.name, {1920, 1080}});
        take_.deviceSourceID = id;
        take_.primarySourceID = id;
        // A phone's picture is on no part of this desktop: no pointer, no frame around an area.
        captureRect_ = Rect{};
    } else if (const auto* i = std::get_if<ScreenSourceMode::ImportedVideo>(&mode)) {
        co_await startImportedVideo(take, folder, fs::path(i->path));
    }
}

QCoro::Task<void> DesktopRecordingCoordinator::startImportedVideo(std::uint64_t take, const fs::path& folder,
                                                                  const fs::path& movie) {
    QPointer<DesktopRecordingCoordinator> self(this);
    log("[RC] importedVideo: ", movie.filename().string());
    // Probing and copying a long movie take their time: both run off the main thread.
    QFuture<ImportedMovieFacts> probing = QtConcurrent::run(&probeImportedMovie, movie);
    const ImportedMovieFacts facts = co_await probing;
    if (!self) co_return;
    checkTake(take);
    if (facts.failure) throw *facts.failure;
    const fs::path copy =
        folder / ("imported_" + Uuid::random().toString() + "." +
                  (movie.has_extension() ? movie.extension().string().substr(1) : std::string()));
    QFuture<std::optional<Error>> copying = QtConcurrent::run(&copyImportedMovie, movie, copy);
    const std::optional<Error> copied = co_await copying;
    if (!self) co_return;
    checkTake(take);
    if (copied) throw *copied;
    const Uuid id = Uuid::random();
    take_.sources.insert(id, {copy, CapturedSourceType::importedVideo, movie.stem().string(), facts.size});
    take_.primarySourceID = id;
    captureRect_ = Rect{{0, 0}, facts.size};
    if (options_.importedVideoPlayer) {
        importedVideoPlayer_.reset();
        importedVideoPlayer_ = options_.importedVideoPlayer(
            {movie,
             {std::min(facts.size.width, 960.0), std::min(facts.size.height, 540.0)},
             "Imported Video \u2014 " + movie.filename().string()});
    }
}

QCoro::Task<void> DesktopRecordingCoordinator::startInstantCompositor(std::uint64_t take, const fs::path& folder) {
    QPointer<DesktopRecordingCoordinator> self(this);
    if (!take_.primarySourceID) co_return;
    const RecordedSourceEntry* primary = take_.sources.find(*take_.primarySourceID);
    if (!primary) co_return;
    const InstantPreferences prefs =
        options_.instantPreferences ? options_.instantPreferences() : InstantPreferences{};
    // The camera layer only for a camera that will really be recorded, never an empty frame.
    bool withCamera = false;
    if (settings_.selectedCameraDeviceID)
        for (const auto& camera : cameraService_->availableCameras())
            withCamera = withCamera || camera.uniqueID == *settings_.selectedCameraDeviceID;
    const InstantComposition composition = buildInstantComposition(prefs, primary->nativeSize, withCamera);
    const fs::path movie = folder / ("Zelvo Instant Mode " + instantFilenameTimestamp() + ".mov");

    std::shared_ptr<LiveCompositor> compositor;
    std::string failure;
    try {
        if (!options_.makeLiveCompositor)
            throw Error(kRecordingErrorDomain, 102, "Live compositing is not available");
        compositor = options_.makeLiveCompositor(composition);
        if (!compositor) throw Error(kRecordingErrorDomain, 102, "Live compositing is not available");
        // The take goes on only once the writer can take frames, so that its movie starts with the
        // take's first frame; until then no frame is handed to it.
        auto opening = compositor->open(movie, prefs.metadata);
        co_await std::move(opening);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) {
        releaseOffThread(std::move(compositor));
        co_return;
    }
    if (!failure.empty()) {
        releaseOffThread(std::move(compositor));
        log("[RC] Instant compositor failed to start: ", failure);
        take_.instantWarning = "The instant file couldn't be started (" + failure +
                               "). Your full recording is intact: open it in the editor.";
        checkTake(take);
        co_return;
    }

    // A take discarded meanwhile rolls back with its compositor among what it started.
    running_.compositor = compositor;
    checkTake(take);
    take_.instantMetadata = prefs.metadata;
    const std::weak_ptr<LiveCompositor> weak = compositor;
    screenService_->setLiveScreenSink(take_.primarySourceID, [weak](const ScreenFrame& frame) {
        if (auto c = weak.lock()) c->ingestScreenFrame(frame);
    });
    cameraService_->setLiveCameraSink([weak](const CameraFrame& frame) {
        if (!frame.image) return;
        if (auto c = weak.lock()) c->cameraSlot().store(frame.image);
    });
    if (options_.drawingOverlay)
        options_.drawingOverlay->setOnStrokesChanged(
            [weak](const std::shared_ptr<const std::vector<DrawingStroke>>& strokes) {
                if (auto c = weak.lock()) c->eventStore().store(strokes);
            });
    log("[RC] Instant test compositor started \u2192 ", movie.filename().string(),
        " render=", static_cast<int>(composition.renderSize.width), "x",
        static_cast<int>(composition.renderSize.height), " camera=", composition.cameraLayer ? 1 : 0);
}

QCoro::Task<void> DesktopRecordingCoordinator::startMicrophoneAndCamera(std::uint64_t take,
                                                                        const fs::path& folder) {
    QPointer<DesktopRecordingCoordinator> self(this);
    // The meter lets go of the microphone before the recording opens it.
    audioService_->stopLevelMonitoring();
    pauseFlag_->awaitStart();

    const bool micPermitted = co_await audioService_->ensureMicPermission();
    if (!self) co_return;
    checkTake(take);
    if (!micPermitted)
        log("[RC] \u26a0\ufe0f Microphone permission not granted \u2014 will try to record anyway");

    // Diagnostics outside a session go beside the sessions, never to a shared fixed path.
    const fs::path looseDiagnostics = sessionRoot();
    take_.audioURL.reset();
    const auto& input = audioService_->selectedInput();
    const std::string micLine =
        "[RC] Audio: selectedInput=" + (input ? input->description : std::string("nil")) +
        ", availableInputs=" + std::to_string(audioService_->availableInputs().size()) +
        ", micPermitted=" + (micPermitted ? "true" : "false") + "\n";
    log(std::string_view(micLine).substr(0, micLine.size() - 1));
    if (diagnosticsOn_) {
        writeDiagnostic(folder, "audio_diag.txt", micLine);
        writeDiagnostic(looseDiagnostics, "audio_diag.txt", micLine);
    }

    if (!input) {
        log("[RC] \u26a0\ufe0f No microphone selected \u2014 skipping audio recording");
        if (diagnosticsOn_) {
            writeDiagnostic(looseDiagnostics, "audio_diag.txt", "No microphone selected\n");
            writeDiagnostic(folder, "debug_audio.txt", "No microphone selected\n");
        }
    } else {
        const fs::path file = fileIn(folder, "audio_", ".m4a");
        take_.audioURL = file;
        log("[RC] Starting audio recording with ", input->description, " \u2192 ", file.filename().string());
        running_.microphone = true;
        std::optional<Error> failure;
        try {
            co_await audioService_->startRecording(file);
        } catch (const Error& e) {
            failure = e;
        }
        if (!self) co_return;
        checkTake(take);
        if (!failure) {
            log("[RC] Audio recording started successfully");
            if (diagnosticsOn_)
                writeDiagnostic(
                    folder, "debug_audio.txt",
                    micLine + "[RC] Audio recording started OK \u2192 " + file.filename().string() + "\n");
        } else {
            take_.audioURL.reset();
            const std::string text = "[RC] \u274c Audio start FAILED: " + failure->description() + "\n" +
                                     failure->descriptionWithDomain() + "\n";
            if (diagnosticsOn_) writeDiagnostic(looseDiagnostics, "audio_diag.txt", text);
            log(std::string_view(text).substr(0, text.size() - 1));
            if (diagnosticsOn_) writeDiagnostic(folder, "debug_audio.txt", text);
        }
    }

    // Live captions of the microphone.
    running_.transcriber.reset();
    if (liveTranscriptionEnabled_ && take_.audioURL) {
        bool authorized = false;
        if (options_.speechAuthorization) {
            authorized = co_await options_.speechAuthorization();
            if (!self) co_return;
            checkTake(take);
        }
        std::shared_ptr<LiveTranscriber> transcriber;
        if (authorized && options_.makeLiveTranscriber) {
            const std::string locale =
                options_.locale ? options_.locale() : QLocale::system().name().toStdString();
            transcriber = options_.makeLiveTranscriber(locale);
        }
        if (transcriber) {
            running_.transcriber = transcriber;
            const std::weak_ptr<LiveTranscriber> weak = transcriber;
            audioService_->setLiveAudioTap([weak](const AudioBuffer& buffer) {
                if (auto t = weak.lock()) t->append(buffer);
            });
            transcriber->start();
            if (options_.track) options_.track("Live Transcription Started", nlohmann::json::object());
            log("[RC] Live transcription started");
        } else {
            log("[RC] Live transcription unavailable (speechAuthorized=", authorized ? 1 : 0, ")");
        }
    }

    // The camera, when the chosen one is connected.
    if (settings_.selectedCameraDeviceID) {
        const auto& cameras = cameraService_->availableCameras();
        const auto found = std::find_if(cameras.begin(), cameras.end(), [&](const VideoDevice& camera) {
            return camera.uniqueID == *settings_.selectedCameraDeviceID;
        });
        if (found != cameras.end()) {
            const VideoDevice camera = *found;
            const Uuid id = Uuid::random();
            const fs::path file = fileIn(folder, "camera_", ".mov");
            take_.cameraURL = file;
            take_.cameraSourceID = id;
            running_.camera = true;
            QCoro::Task<> starting = cameraService_->startRecording(camera, file, id);
            co_await std::move(starting);
            if (!self) co_return;
            checkTake(take);
        if (!self) co_return;
        checkTake(take);
            if (cameraService_->isRunning() && options_.cameraBubble)
                options_.cameraBubble->show(*cameraService_);
        }
    }

    // The take starts now that every source runs: its files, its clock and its events share this
    // zero.
    hostStartTime_ = clock_.now();
    // The pointer only where the take shows a part of this desktop.
    if (settings_.isCapturingCursor && !captureRect_.isEmpty()) {
        CursorTracker::Recording recording;
        recording.captureRect = captureRect_;
        recording.startTime = hostStartTime_;
        recording.displays = screenService_->availableDisplays();
        recording.pauseFlag = pauseFlag_.get();
        if (diagnosticsOn_) recording.diagnosticFile = folder / "cursor_diag.txt";
        cursorTracker_.start(std::move(recording));
    }
    keyTracker_.start(hostStartTime_, pauseFlag_.get());

    timer_.start(hostStartTime_);
}

}  // namespace zelvo
