// The recording flow of AppState: countdown, capture, stop into the editor or the Instant result,
// restart and discard.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Error.h"
#include "platform/core/RecordingDiagnostics.h"
#include "recording/TakeRecord.h"
#include "state/AppState.h"
#include "state/InstantPreviewWindow.h"
#include "state/RecordingOverlays.h"
#include "state/StateLog.h"
#include "state/SystemSounds.h"

namespace zelvo {
namespace {

using state_detail::logf;

constexpr const char* kNoAudioNotice = "No audio captured \u2014 check microphone selection";
// The card's words for an Instant take stopped by a failed write (a full disk): every file of it was
// cut there, so nothing of it is whole past that point.
constexpr const char* kInterruptedInstantWarning =
    "The instant file couldn't be finished: the recording was stopped early because a file could not be "
    "written. What it recorded until then is kept: open it in the editor.";

const char* sourceTypeName(CapturedSourceType type) {
    static constexpr const char* names[] = {"screen", "window", "region", "camera", "importedVideo"};
    return names[static_cast<int>(type)];
}

std::int64_t evenUp(std::int64_t value) { return value % 2 ? value + 1 : value; }

}  // namespace

void AppState::startRecording() {
    const int seconds = recordingCoordinator_->countdownSeconds();
    if (seconds < 1) {
        beginCapture();
        return;
    }
    setPhase(AppPhase::countdown(seconds));
    if (services_.countdownOverlay) services_.countdownOverlay->show(seconds);
    scheduleCountdown(seconds);
}

void AppState::scheduleCountdown(int seconds) {
    if (seconds < 1) {
        if (services_.countdownOverlay) services_.countdownOverlay->hide();
        beginCapture();
        return;
    }
    setPhase(AppPhase::countdown(seconds));
    if (services_.countdownOverlay) services_.countdownOverlay->show(seconds);
    if (services_.sounds) services_.sounds->play(SystemSounds::tink);
    // One chain at a time: a new countdown replaces the handle and so cancels the old tick. The next
    // number comes from the phase, so a phase changed from outside decides what follows.
    countdownTimer_ = timers_->start(kCountdownStep, TimerRepeat::once, [this] {
        auto firing = std::move(countdownTimer_);
        if (!phase_.isCountdown()) {
            // Abandoned: nothing starts, and the last number does not stay on screen.
            if (services_.countdownOverlay) services_.countdownOverlay->hide();
            return;
        }
        if (phase_.seconds < 2) {
            if (services_.countdownOverlay) services_.countdownOverlay->hide();
            beginCapture();
        } else {
            scheduleCountdown(phase_.seconds - 1);
        }
    });
}

void AppState::beginCapture() {
    countdownTimer_.reset();
    if (services_.countdownOverlay) services_.countdownOverlay->hide();
    // A start already on its way is not started twice.
    if (startingTake_ == takeGeneration_) return;
    if (auto freeGB = recordingCoordinator_->availableDiskGB(); freeGB && *freeGB < kLowDiskGB) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Low disk space (%.1f GB free). A long recording may fill the disk and stop early or "
                      "lose audio.",
                      *freeGB);
        setToastMessage(std::string(text));
        track(AnalyticsEvent::lowDiskWarningShown, {{"freeGB", *freeGB}});
    }
    if (services_.sounds) services_.sounds->play(SystemSounds::pop);
    if (services_.firstVisibleWindowCenter)
        if (auto center = services_.firstVisibleWindowCenter()) pendingRecordingBarCenter_ = center;
    setPhase(AppPhase::recording());
    runStart();
}

QCoro::Task<void> AppState::runStart() {
    QPointer<AppState> self(this);
    const std::uint64_t take = takeGeneration_;
    startingTake_ = take;
    std::optional<std::string> failure;
    try {
        co_await recordingCoordinator_->startRecording();
    } catch (const std::exception& e) {
        failure = userFacingText(e, "The recording couldn't be started.");
    }
    if (!self) co_return;
    if (startingTake_ == take) startingTake_.reset();
    // A take thrown away while it was starting shows nothing.
    if (take != takeGeneration_) co_return;
    if (failure) {
        setErrorMessage(*failure);
        setPhase(AppPhase::setup());
        co_return;
    }
    auto& coordinator = *recordingCoordinator_;
    if (coordinator.recordingMode() == RecordingMode::instant && services_.instantPreview) {
        QPointer<RecordingCoordinator> weak(&coordinator);
        services_.instantPreview->show([weak]() -> std::shared_ptr<const PixelBuffer> {
            if (!weak) return nullptr;
            auto compositor = weak->liveCompositor();
            return compositor ? compositor->latestPreview() : nullptr;
        });
    }
    const auto mode = coordinator.sourceMode();
    const Rect area = coordinator.captureRect();
    if ((mode == ScreenSourceKind::window || mode == ScreenSourceKind::customRegion ||
         coordinator.highlightRecordedArea()) &&
        area.size.width > 0 && area.size.height > 0 && services_.regionHighlight)
        services_.regionHighlight->show(area);
}

void AppState::recordingInterrupted(const QString& message) {
    interruption_ = message.toStdString();
    stopRecording();
}

void AppState::stopRecording() {
    // A second stop (menu and button together) would stop an idle coordinator and throw the user
    // out of the project the first one opened.
    if (stoppingTake_ == takeGeneration_ || phase_.kind != AppPhase::Kind::recording) return;
    if (services_.regionHighlight) services_.regionHighlight->hide();
    if (services_.instantPreview) services_.instantPreview->hide();
    runStop();
}

QCoro::Task<void> AppState::runStop() {
    QPointer<AppState> self(this);
    const std::uint64_t take = takeGeneration_;
    stoppingTake_ = take;
    std::optional<RecordingSession> session;
    std::optional<std::string> failure;
    try {
        session = co_await recordingCoordinator_->stopRecording();
    } catch (const std::exception& e) {
        failure = userFacingText(e, "The recording couldn't be finished.");
    }
    if (!self) co_return;
    if (stoppingTake_ == take) stoppingTake_.reset();
    if (take != takeGeneration_) co_return;
    const std::optional<std::string> interruption = std::exchange(interruption_, std::nullopt);
    if (failure) {
        setErrorMessage(interruption ? *interruption + "\n\n" + *failure : *failure);
        setPhase(AppPhase::setup());
        co_return;
    }

    EditorState& editor = *editorState_;
    editor.loadSession(*session);
    setMediaNotices({});  // a new take has all of its media
    subscribeToNested();

    if (services_.drawingOverlay) {
        auto strokes = services_.drawingOverlay->takeStrokes();
        if (!strokes.empty()) {
            const int count = static_cast<int>(strokes.size());
            editor.timeline().addDrawingTrack(std::move(strokes));
            logf("[AppState] Added %d drawing strokes to timeline", count);
        }
        services_.drawingOverlay->hide();
    }
    // The drawing track changed the track list: the generated overlays track goes last again.
    editor.syncOverlaysTrack();

    if (!session->microphoneAudioURL && !session->systemAudioURL) {
        log("[AppState] \u26a0\ufe0f No audio captured in this recording");
        noAudioNoticeTimer_ = timers_->start(kNoAudioNoticeDelay, TimerRepeat::once, [this] {
            auto firing = std::move(noAudioNoticeTimer_);
            setToastMessage(std::string(kNoAudioNotice));
        });
    }

    applyRecordingResolution(*session);

    if (recordingCoordinator_->recordingMode() == RecordingMode::instant && session->instantCompositeURL) {
        setInstantCompositeURL(session->instantCompositeURL);
        setInstantCompositeWarning(interruption && session->instantCompositeWarning
                                       ? std::optional<std::string>(kInterruptedInstantWarning)
                                       : session->instantCompositeWarning);
        setPhase(AppPhase::instantResult());
        track(AnalyticsEvent::instantResultShown);
        if (session->instantCompositeWarning) track(AnalyticsEvent::instantCompositeDegraded);
    } else {
        setPhase(AppPhase::editing());
    }

    if (!session->liveTranscriptionSegments.empty()) {
        const auto count = static_cast<std::int64_t>(session->liveTranscriptionSegments.size());
        editor.setTranscriptionSegments(session->liveTranscriptionSegments);
        editor.setShowCaptions(false);
        logf("[AppState] Applied %d live transcription segments", static_cast<int>(count));
        track(AnalyticsEvent::liveTranscriptionApplied, {{"segments", count}});
    } else {
        editor.startBackgroundTranscription();
    }
    // Over what the take kept, now open.
    if (interruption) setErrorMessage(*interruption);
}

bool AppState::openFoundTake(const RecordingSession& session) {
    if (phase_.kind != AppPhase::Kind::setup || session.capturedSources.empty()) return false;
    EditorState& editor = *editorState_;
    editor.loadSession(session);
    subscribeToNested();
    editor.syncOverlaysTrack();
    applyRecordingResolution(session);
    setPhase(AppPhase::editing());
    editor.startBackgroundTranscription();
    markFoundTakeOpened(session.temporaryDirectory);
    logf("[AppState] Opened a take found unfinished: %d sources, %.1f s",
         static_cast<int>(session.capturedSources.size()), session.duration);
    return true;
}

void AppState::applyRecordingResolution(const RecordingSession& session) {
    // Window titles can hold private text: names are logged only with diagnostics on.
    const bool diagnostics = RecordingDiagnostics(preferences_.store()).isEnabled();
    logf("[AppState] stopRecording: %d sources, looking for non-camera...",
         static_cast<int>(session.capturedSources.size()));
    for (const auto& source : session.capturedSources)
        logf("[AppState]   source: type=%s name=%s nativeSize=%.0fx%.0f", sourceTypeName(source.type),
             diagnostics ? source.displayName.c_str() : "-", source.nativeSize.width,
             source.nativeSize.height);

    std::vector<const CapturedSource*> screens;
    for (const auto& source : session.capturedSources)
        if (!source.isCamera()) screens.push_back(&source);
    if (screens.empty()) {
        log("[AppState] No non-camera source found, keeping default resolution");
        return;
    }
    std::int64_t width = 0, height = 0;
    if (screens.size() == 1) {
        width = static_cast<std::int64_t>(screens.front()->nativeSize.width);
        height = static_cast<std::int64_t>(screens.front()->nativeSize.height);
    } else {
        double minX = std::numeric_limits<double>::infinity(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (const auto* source : screens) {
            const Point origin = source->screenOrigin.value_or(Point{0, 0});
            minX = std::min(minX, origin.x);
            minY = std::min(minY, origin.y);
            maxX = std::max(maxX, origin.x + source->nativeSize.width);
            maxY = std::max(maxY, origin.y + source->nativeSize.height);
        }
        width = static_cast<std::int64_t>(maxX - minX);
        height = static_cast<std::int64_t>(maxY - minY);
        logf("[AppState] Multi-display bounding box: %dx%d from %d sources", static_cast<int>(width),
             static_cast<int>(height), static_cast<int>(screens.size()));
    }
    if (width <= 0 || height <= 0) return;
    width = evenUp(width);
    height = evenUp(height);
    ExportSettings settings = exportSettings_;
    settings.resolution = {width, height};
    settings.preset = ExportPreset::custom;
    setExportSettings(std::move(settings));
    editorState_->setOriginalRecordingResolution(VideoResolution{width, height});
    logf("[AppState] Auto-set export resolution to %dx%d", static_cast<int>(width), static_cast<int>(height));
}

void AppState::clearRecordingOverlays() {
    if (services_.regionHighlight) services_.regionHighlight->hide();
    if (services_.instantPreview) services_.instantPreview->hide();
    if (services_.drawingOverlay) {
        services_.drawingOverlay->takeStrokes();
        services_.drawingOverlay->hide();
    }
    // A countdown in progress ends here too, its number taken off the screen.
    countdownTimer_.reset();
    if (services_.countdownOverlay) services_.countdownOverlay->hide();
    interruption_.reset();
    ++takeGeneration_;
}

void AppState::replaceEditorState() {
    editorState_->playback().stopAllAudio();
    setEditorState(makeEditorState());
}

void AppState::restartRecording() {
    clearRecordingOverlays();
    const auto mode = recordingCoordinator_->sourceMode();
    recordingCoordinator_->discard();
    recordingCoordinator_->setSourceMode(mode);
    replaceEditorState();
    setCurrentProjectURL(std::nullopt);
    startRecording();
}

void AppState::discardAndReset() {
    clearRecordingOverlays();
    recordingCoordinator_->discard();
    recordingCoordinator_->setSourceMode(ScreenSourceKind::fullDisplay);
    replaceEditorState();
    setCurrentProjectURL(std::nullopt);
    setPhase(AppPhase::setup());
}

}  // namespace zelvo
