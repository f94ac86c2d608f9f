// Background work of EditorState on its audio: transcription of the recording, voice analysis
// and the ducking that follows it, improvement and widening of the microphone, the music waveform.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <QLocale>

#include "accounts/AnalyticsService.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/core/Error.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "state/StateLog.h"
#include "transcription/TranscriptionService.h"
#include "state/WaveformSource.h"

namespace zelvo {
namespace {

using state_detail::logf;

constexpr double kVoiceThresholdDb = -40;
constexpr int kWaveformSamples = 200;
constexpr double kTickRate = 30;
constexpr double kMinimumRampTime = 0.01;
constexpr double kGainSnap = 0.001;

const Track* firstVoiceTrack(const Timeline& timeline) {
    for (const auto& track : timeline.tracks())
        if (track.type == Track::TrackType::voiceAudio) return &track;
    return nullptr;
}

}  // namespace

// ---- background transcription ------------------------------------------------------------------

void EditorState::startBackgroundTranscription() {
    std::optional<std::filesystem::path> path;
    if (const Track* voice = firstVoiceTrack(*timeline_)) path = voice->sourceURL;
    if (!path)
        for (const auto& layer : document_.layers)
            if (layer.source.fileURL) {
                path = layer.source.fileURL;
                break;
            }
    if (!path) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error) || error) return;
    const auto size = std::filesystem::file_size(*path, error);
    if (error || size == 0 || !services_.transcription) return;

    auto service = services_.transcription->makeTranscriptionService();
    if (!service) return;
    setBackgroundTranscriptionService(service);
    setShowCaptions(false);
    if (services_.analytics) services_.analytics->track(AnalyticsEvent::autoTranscriptionStarted);
    runBackgroundTranscription(std::move(service), *path, ++transcriptionGeneration_);
}

QCoro::Task<void> EditorState::runBackgroundTranscription(std::shared_ptr<TranscriptionService> service,
                                                          std::filesystem::path file,
                                                          std::uint64_t generation) {
    QPointer<EditorState> self(this);
    std::optional<std::string> failure;
    try {
        co_await service->requestPermission();
    } catch (const std::exception&) {
        // The outcome of the question is the recogniser's to judge.
    }
    try {
        co_await service->transcribe(file, QLocale::system().name().toStdString());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    // A later run owns the captions: an older one finishing last must not overwrite them.
    const bool current = generation == transcriptionGeneration_;
    if (failure) {
        logf("[EditorState] Background transcription failed: %s", failure->c_str());
    } else if (current) {
        setTranscriptionSegments(service->segments());
        setShowCaptions(false);
        logf("[EditorState] Background transcription completed: %d segments",
             static_cast<int>(service->segments().size()));
    }
    if (current || backgroundTranscriptionService_ == service) setBackgroundTranscriptionService(nullptr);
}

// ---- voice analysis and ducking ----------------------------------------------------------------

void EditorState::analyzeVoiceForDucking() {
    const Track* voice = firstVoiceTrack(*timeline_);
    const auto path = voice ? voice->sourceURL : std::nullopt;
    if (!path) {
        ++voiceAnalysisGeneration_;
        voiceActivity_.clear();
        return;
    }
    if (!services_.audioProcessing) return;
    runVoiceAnalysis(*path);
}

QCoro::Task<void> EditorState::runVoiceAnalysis(std::filesystem::path file) {
    QPointer<EditorState> self(this);
    const std::uint64_t generation = ++voiceAnalysisGeneration_;
    std::vector<VoiceActivityWindow> windows;
    std::optional<std::string> failure;
    try {
        windows = co_await services_.audioProcessing->analyzeVoiceLevels(file, kVoiceThresholdDb);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    if (failure) {
        logf("[EditorState] Voice analysis failed: %s", failure->c_str());
        co_return;
    }
    // Analyses finish in any order; the one started last decides.
    if (generation != voiceAnalysisGeneration_) co_return;
    voiceActivity_ = std::move(windows);
    logf("[EditorState] Voice analysis: %d segments", static_cast<int>(voiceActivity_.size()));
}

void EditorState::applyDucking() {
    if (!bgMusicPlayer_ || voiceActivity_.empty()) return;
    // Without the application state the preview ducks with the export defaults.
    const AudioDuckingSettings ducking =
        appState() ? appState()->exportSettings().ducking : AudioDuckingSettings{};
    if (!ducking.isEnabled) return;
    const double t = playhead_;
    auto after = std::upper_bound(voiceActivity_.begin(), voiceActivity_.end(), t,
                                  [](double time, const VoiceActivityWindow& w) { return time < w.time; });
    bool ducked = false;
    if (after != voiceActivity_.begin()) {
        ducked = std::prev(after)->isVoice;
        for (auto it = after; !ducked && it != voiceActivity_.end() && it->time <= t + ducking.lookAhead;
             ++it)
            ducked = it->isVoice;
    }
    const double volume = document_.backgroundMusicVolume;
    const double target = ducked ? volume * ducking.duckingLevel : volume;
    const double current = bgMusicPlayer_->volume();
    if (std::abs(target - current) < kGainSnap) {
        bgMusicPlayer_->setVolume(static_cast<float>(target));
        return;
    }
    const double ramp = std::max(ducked ? ducking.attackTime : ducking.releaseTime, kMinimumRampTime);
    const double k = std::min(1.0, 1.0 / (kTickRate * ramp));
    bgMusicPlayer_->setVolume(static_cast<float>(current + (target - current) * k));
}

// ---- improvement and widening ------------------------------------------------------------------

void EditorState::processAudioIfNeeded() {
    const bool improve = document_.audioSettings.improveAudio, stereo = document_.audioSettings.stereoMode;
    if (improve == appliedImprove_ && stereo == appliedStereo_) return;
    if (!originalMicURL_ || document_.audioSettings.isProcessing) return;
    AudioPanelSettings settings = document_.audioSettings;
    settings.isProcessing = true;
    setAudioSettings(std::move(settings));
    runAudioProcessing(improve, stereo, *originalMicURL_);
}

QCoro::Task<void> EditorState::runAudioProcessing(bool improve, bool stereo, std::filesystem::path file) {
    QPointer<EditorState> self(this);
    std::optional<std::string> failure;
    try {
        if ((improve || stereo) && !services_.audioProcessing)
            throw Error("Zelvo.EditorState", 2, "Audio processing is unavailable.");
        if (improve) file = co_await services_.audioProcessing->improveAudio(file);
        if (stereo) file = co_await services_.audioProcessing->applyStereoWidening(file);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;

    auto finish = [this] {
        AudioPanelSettings settings = document_.audioSettings;
        settings.isProcessing = false;
        setAudioSettings(std::move(settings));
    };
    if (!failure) {
        const Track* voice = firstVoiceTrack(*timeline_);
        if (voice) {
            // The new player is made first: on failure the track, its player and the switches that
            // were applied still agree.
            std::unique_ptr<AudioPlayer> player;
            try {
                if (!playerFactory_) throw Error("Zelvo.EditorState", 1, "No audio output.");
                player = playerFactory_->makeAudioPlayer(file);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            if (player) {
                const Uuid trackID = voice->id;
                const double trackVolume = voice->volume;
                auto tracks = timeline_->tracks();
                for (auto& track : tracks)
                    if (track.id == trackID) track.sourceURL = file;
                timeline_->setTracks(std::move(tracks));
                if (auto old = audioPlayers_.find(trackID); old != audioPlayers_.end()) old->second->stop();
                player->prepareToPlay();
                player->setVolume(document_.audioSettings.muteMicrophone ? 0.0f : static_cast<float>(trackVolume));
                player->setEnableRate(true);
                audioPlayers_[trackID] = std::move(player);
                // The fresh player stands at its start: the next tick positions it.
                lastActiveClipID_.erase(trackID);
                audioFadeDeadline_.erase(trackID);
            }
        }
    }
    if (failure) {
        // The switches go back to what the track holds, so none shows an effect it does not have.
        AudioPanelSettings settings = document_.audioSettings;
        settings.isProcessing = false;
        settings.improveAudio = appliedImprove_;
        settings.stereoMode = appliedStereo_;
        setAudioSettings(std::move(settings));
        logf("[EditorState] Audio processing failed: %s", failure->c_str());
        if (AppState* app = appState()) app->setToastMessage(std::string(kAudioProcessingFailed));
        co_return;
    }
    appliedImprove_ = improve;
    appliedStereo_ = stereo;
    finish();
    logf("[EditorState] Audio processing complete: improve=%d stereo=%d", improve ? 1 : 0, stereo ? 1 : 0);
    // A switch flipped while this job ran is applied now.
    processAudioIfNeeded();
}

// ---- music waveform ----------------------------------------------------------------------------

QCoro::Task<void> EditorState::runWaveform(std::filesystem::path file) {
    QPointer<EditorState> self(this);
    const std::uint64_t generation = ++waveformGeneration_;
    WaveformData data = co_await services_.waveforms->extract(file, kWaveformSamples, 0, std::nullopt);
    if (!self || generation != waveformGeneration_) co_return;
    setBackgroundMusicWaveform(std::move(data.samples));
}

}  // namespace zelvo
