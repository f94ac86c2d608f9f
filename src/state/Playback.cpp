#include "state/Playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QPointer>

#include "platform/audio/AudioPlayer.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "state/AppState.h"
#include "state/EditorState.h"
#include "state/StateLog.h"
#include "state/WaveformSource.h"

namespace zelvo {
namespace {

constexpr double kClipTolerance = 0.01;
constexpr double kStartLead = 0.05;
constexpr double kClipFade = 0.04;
constexpr double kVoiceThresholdDb = -40;
constexpr int kWaveformSamples = 200;
constexpr double kTickRate = 30;
constexpr double kMinimumRampTime = 0.01;
constexpr double kGainSnap = 0.001;

using state_detail::logf;

struct ActiveClip {
    const Clip* clip = nullptr;
    double offset = 0;
};

// The latest-starting enabled clip containing `t`, then the same within the tolerance; with
// `singleClipFallback`, the only enabled clip of the track whatever `t` is. Clips with equal starts
// resolve to the later one in the track's list, as a stable sort by start would.
ActiveClip findActiveClip(const Track& track, double t, bool singleClipFallback) {
    const Clip* exact = nullptr;
    const Clip* near = nullptr;
    const Clip* only = nullptr;
    int enabled = 0;
    for (const auto& clip : track.clips) {
        if (clip.isDisabled) continue;
        ++enabled;
        only = &clip;
        if (clip.startTime <= t && t < clip.startTime + clip.duration) {
            if (!exact || clip.startTime >= exact->startTime) exact = &clip;
        } else if (clip.startTime - kClipTolerance <= t &&
                   t < clip.startTime + clip.duration + kClipTolerance) {
            if (!near || clip.startTime >= near->startTime) near = &clip;
        }
    }
    if (exact) return {exact, t - exact->startTime};
    if (near) return {near, std::clamp(t - near->startTime, 0.0, near->duration)};
    if (singleClipFallback && enabled == 1) return {only, std::max(0.0, t - only->startTime)};
    return {};
}

const Track* audioTrack(const Timeline& timeline, const Uuid& id) {
    for (const auto& track : timeline.tracks())
        if (track.id == id && track.isAudio()) return &track;
    return nullptr;
}

std::string shortID(const Uuid& id) { return id.toString().substr(0, 8); }


const Track* firstVoiceTrack(const Timeline& timeline) {
    for (const auto& track : timeline.tracks())
        if (track.type == Track::TrackType::voiceAudio) return &track;
    return nullptr;
}

}  // namespace

Playback::Playback(EditorState& editor, const Clock& clock, TimerSource& timers, AudioPlayerFactory* players)
    : editor_(editor), clock_(clock), timers_(timers), playerFactory_(players) {}

Playback::~Playback() = default;

void Playback::setIsPlaying(bool playing) {
    emit editor_.changed();
    isPlaying_ = playing;
    emit isPlayingChanged();
}

bool Playback::backgroundMusicUnplayable() const { return editor_.backgroundMusicURL() && !bgMusicPlayer_; }

void Playback::setBackgroundMusicWaveform(std::vector<float> samples) {
    emit editor_.changed();
    backgroundMusicWaveform_ = std::move(samples);
    emit backgroundMusicWaveformChanged();
}

void Playback::startRecording() {
    originalMicURL_.reset();
    appliedImprove_ = false;
    appliedStereo_ = false;
    buildAudioPlayers();
}

float Playback::volumeTarget(const Track& track, bool anySolo) const {
    const bool muted =
        track.isMuted || (track.type == Track::TrackType::voiceAudio && editor_.audioSettings().muteMicrophone);
    if (muted || (anySolo && !track.isSolo)) return 0;
    return static_cast<float>(track.volume);
}

static bool anyAudioSolo(const Timeline& timeline) {
    for (const auto& track : timeline.tracks())
        if (track.isAudio() && track.isSolo) return true;
    return false;
}

std::optional<double> Playback::sourceTime(const Uuid& trackID, double time) const {
    const Track* track = audioTrack(editor_.timeline(), trackID);
    if (!track) return time;
    bool anyEnabled = false;
    for (const auto& clip : track->clips) anyEnabled |= !clip.isDisabled;
    if (!anyEnabled) return time;
    auto active = findActiveClip(*track, time, true);
    if (!active.clip) return std::nullopt;
    return active.clip->trimIn + active.offset * active.clip->speed;
}

void Playback::syncAudioPlayerStates() {
    const bool anySolo = anyAudioSolo(editor_.timeline());
    for (const auto& track : editor_.timeline().tracks()) {
        if (!track.isAudio()) continue;
        auto it = audioPlayers_.find(track.id);
        if (it != audioPlayers_.end()) it->second->setVolume(volumeTarget(track, anySolo));
    }
    if (bgMusicPlayer_) bgMusicPlayer_->setVolume(static_cast<float>(editor_.backgroundMusicVolume()));
}

void Playback::play() {
    if (isPlaying_) return;
    const double duration = editor_.timeline().duration();
    if (editor_.playhead() >= duration && duration > 0) editor_.setPlayhead(0);
    setIsPlaying(true);
    lastActiveClipID_.clear();
    syncAudioPlayerStates();

    AudioPlayer* first = bgMusicPlayer_
                             ? bgMusicPlayer_.get()
                             : (audioPlayers_.empty() ? nullptr : audioPlayers_.begin()->second.get());
    if (bgMusicPlayer_) bgMusicPlayer_->prepareToPlay();
    for (auto& [id, player] : audioPlayers_) player->prepareToPlay();
    const double startAt = first ? first->deviceCurrentTime() + kStartLead : kStartLead;

    for (const auto& track : editor_.timeline().tracks()) {
        auto it = audioPlayers_.find(track.id);
        if (!track.isAudio() || it == audioPlayers_.end()) continue;
        AudioPlayer& player = *it->second;
        const auto source = sourceTime(track.id, editor_.playhead());
        player.setCurrentTime(source.value_or(editor_.playhead()));
        float rate = 1;
        for (const auto& clip : track.clips) {
            if (!clip.isDisabled && clip.startTime <= editor_.playhead() && editor_.playhead() < clip.endTime()) {
                rate = static_cast<float>(clip.speed);
                break;
            }
        }
        player.setRate(rate);
        player.playAtTime(startAt);
        logf("[Playback] Audio play track %s: vol=%.2f currentTime=%.2f srcTime=%.2f rate=%.1f",
             shortID(track.id).c_str(), player.volume(), player.currentTime(), source.value_or(editor_.playhead()),
             player.rate());
    }

    if (bgMusicPlayer_) {
        positionMusic();
        bgMusicPlayer_->playAtTime(startAt);
    }

    playbackStartPlayhead_ = editor_.playhead();
    playbackStartHostTime_ = hostNow();
    playbackTimer_ =
        timers_.start(std::chrono::nanoseconds(33'333'333), TimerRepeat::repeating, [this] { tick(); });
}

void Playback::tick() {
    if (!isPlaying_) {
        playbackTimer_.reset();
        return;
    }
    const double duration = editor_.timeline().duration();
    const double t = std::min(duration, playbackStartPlayhead_ + (hostNow() - playbackStartHostTime_));
    editor_.setPlayhead(t);
    syncAudioToClips(t);
    applyDucking();
    if (!editor_.viewKeyframes().empty()) editor_.applyViewKeyframes();
    if (duration > 0 && editor_.playhead() >= duration) {
        setIsPlaying(false);
        stopAudioPlayers();
        playbackTimer_.reset();
    }
}

void Playback::syncAudioToClips(double time) {
    const bool anySolo = anyAudioSolo(editor_.timeline());
    const double now = hostNow();
    for (const auto& track : editor_.timeline().tracks()) {
        if (!track.isAudio()) continue;
        auto it = audioPlayers_.find(track.id);
        if (it == audioPlayers_.end()) continue;
        AudioPlayer& player = *it->second;
        // A lone clip is silent outside its span too: the track has no sound there.
        auto active = findActiveClip(track, time, false);
        if (!active.clip) {
            player.setVolume(0);
            lastActiveClipID_[track.id] = std::nullopt;
            continue;
        }
        const float target = volumeTarget(track, anySolo);
        auto last = lastActiveClipID_.find(track.id);
        const bool sameClip = last != lastActiveClipID_.end() && last->second == active.clip->id;
        if (sameClip) {
            auto deadline = audioFadeDeadline_.find(track.id);
            if (now >= (deadline == audioFadeDeadline_.end() ? 0.0 : deadline->second))
                player.setVolume(target);
        } else {
            player.setCurrentTime(active.clip->trimIn + (time - active.clip->startTime) * active.clip->speed);
            player.setRate(static_cast<float>(active.clip->speed));
            lastActiveClipID_[track.id] = active.clip->id;
            player.setVolume(0);
            player.setVolume(target, kClipFade);
            audioFadeDeadline_[track.id] = now + kClipFade;
        }
        if (!player.isPlaying()) player.play();
    }
}

void Playback::seek(double seconds) {
    editor_.setPlayhead(std::clamp(seconds, 0.0, std::max(0.0, editor_.timeline().duration())));
    playbackStartPlayhead_ = editor_.playhead();
    playbackStartHostTime_ = hostNow();
    lastActiveClipID_.clear();
    const bool running = isPlaying_;
    for (const auto& track : editor_.timeline().tracks()) {
        auto it = audioPlayers_.find(track.id);
        if (!track.isAudio() || it == audioPlayers_.end()) continue;
        it->second->setCurrentTime(sourceTime(track.id, editor_.playhead()).value_or(editor_.playhead()));
        if (running && !it->second->isPlaying()) it->second->play();
    }
    if (bgMusicPlayer_) {
        positionMusic();
        if (running && !bgMusicPlayer_->isPlaying()) bgMusicPlayer_->play();
    }
}

void Playback::positionMusic() {
    const double end = editor_.backgroundMusicTrimEnd() > 0 ? editor_.backgroundMusicTrimEnd() : bgMusicPlayer_->duration();
    double loop = end - editor_.backgroundMusicTrimStart();
    if (loop <= 0.01) loop = 0.01;
    bgMusicPlayer_->setCurrentTime(editor_.backgroundMusicTrimStart() + std::fmod(editor_.playhead(), loop));
}

void Playback::buildBgMusicPlayer() {
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
    bgMusicPlayer_.reset();
    ++waveformGeneration_;  // a waveform still being read is for the music replaced here
    setBackgroundMusicWaveform({});
    const std::optional<std::filesystem::path> path = editor_.backgroundMusicURL();
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        editor_.setBackgroundMusicTrimStart(0);
        editor_.setBackgroundMusicTrimEnd(0);
        bgMusicPlayerURL_.reset();
        emit bgMusicPlayerChanged();
        return;
    }
    std::unique_ptr<AudioPlayer> player;
    try {
        if (!playerFactory_) throw Error("Zelvo.EditorState", 1, "No audio output.");
        player = playerFactory_->makeAudioPlayer(*path);
    } catch (const std::exception& e) {
        logf("[Playback] Failed to load background music: %s", e.what());
        emit bgMusicPlayerChanged();
        return;
    }
    player->prepareToPlay();
    player->setVolume(static_cast<float>(editor_.backgroundMusicVolume()));
    player->setNumberOfLoops(-1);
    const double duration = player->duration();
    // Trims read from a project, or set for this same file, stay while they fit it.
    const bool sameFile = !bgMusicPlayerURL_ || *bgMusicPlayerURL_ == *editor_.backgroundMusicURL();
    const double start = editor_.backgroundMusicTrimStart(), end = editor_.backgroundMusicTrimEnd();
    const bool fits = start >= 0 && start < duration && (end == 0 || (end > start && end <= duration));
    if (!(sameFile && fits)) {
        editor_.setBackgroundMusicTrimStart(0);
        editor_.setBackgroundMusicTrimEnd(duration);
    } else if (end == 0) {
        editor_.setBackgroundMusicTrimEnd(duration);  // no end set: the whole file, as the trim view shows it
    }
    // The preview repeats the trimmed window, as the export does, not the whole file.
    player->setLoopRange(editor_.backgroundMusicTrimStart(), editor_.backgroundMusicTrimEnd());
    bgMusicPlayer_ = std::move(player);
    bgMusicPlayerURL_ = editor_.backgroundMusicURL();
    emit bgMusicPlayerChanged();
    logf("[Playback] Background music ready: %s (%.1fs)", path->filename().c_str(), duration);
    if (editor_.services().waveforms) runWaveform(*path);
}

void Playback::pause() {
    setIsPlaying(false);
    playbackTimer_.reset();
    for (auto& [id, player] : audioPlayers_) player->pause();
    if (bgMusicPlayer_) bgMusicPlayer_->pause();
}

void Playback::stopAudioPlayers() {
    for (auto& [id, player] : audioPlayers_) player->stop();
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
}

void Playback::buildAudioPlayers() {
    for (auto& [id, player] : audioPlayers_) player->stop();
    audioPlayers_.clear();
    // Fresh players stand at the start of their files: the next tick must position them again.
    lastActiveClipID_.clear();
    audioFadeDeadline_.clear();

    for (const auto& track : editor_.timeline().tracks()) {
        if (!track.isAudio()) continue;
        const std::optional<std::filesystem::path>& path = track.sourceURL;
        std::error_code error;
        if (!path || !std::filesystem::is_regular_file(*path, error)) {
            logf("[Playback] No source file for audio track '%s'", track.name.c_str());
            continue;
        }
        std::unique_ptr<AudioPlayer> player;
        try {
            if (!playerFactory_) throw Error("Zelvo.EditorState", 1, "No audio output.");
            player = playerFactory_->makeAudioPlayer(*path);
        } catch (const std::exception& e) {
            logf("[Playback] Failed to create audio player for '%s': %s", track.name.c_str(), e.what());
            continue;
        }
        player->prepareToPlay();
        player->setVolume(static_cast<float>(track.volume));
        player->setEnableRate(true);
        logf("[Playback] Audio player ready for '%s' (%.1fs) \u2192 %s", track.name.c_str(),
             player->duration(), path->filename().c_str());
        audioPlayers_[track.id] = std::move(player);
        if (track.type == Track::TrackType::voiceAudio && !originalMicURL_) originalMicURL_ = track.sourceURL;
    }
    buildBgMusicPlayer();
    analyzeVoiceForDucking();
}

void Playback::stopAllAudio() {
    pause();
    for (auto& [id, player] : audioPlayers_) player->stop();
    audioPlayers_.clear();
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
    bgMusicPlayer_.reset();
    editor_.clearHistory();
}


// ---- voice analysis and ducking ----------------------------------------------------------------

void Playback::analyzeVoiceForDucking() {
    const Track* voice = firstVoiceTrack(editor_.timeline());
    const auto path = voice ? voice->sourceURL : std::nullopt;
    if (!path) {
        ++voiceAnalysisGeneration_;
        voiceActivity_.clear();
        return;
    }
    if (!editor_.services().audioProcessing) return;
    runVoiceAnalysis(*path);
}

QCoro::Task<void> Playback::runVoiceAnalysis(std::filesystem::path file) {
    QPointer<Playback> self(this);
    const std::uint64_t generation = ++voiceAnalysisGeneration_;
    std::vector<VoiceActivityWindow> windows;
    std::optional<std::string> failure;
    try {
        windows = co_await editor_.services().audioProcessing->analyzeVoiceLevels(file, kVoiceThresholdDb);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    if (failure) {
        logf("[Playback] Voice analysis failed: %s", failure->c_str());
        co_return;
    }
    // Analyses finish in any order; the one started last decides.
    if (generation != voiceAnalysisGeneration_) co_return;
    voiceActivity_ = std::move(windows);
    logf("[Playback] Voice analysis: %d segments", static_cast<int>(voiceActivity_.size()));
}

void Playback::applyDucking() {
    if (!bgMusicPlayer_ || voiceActivity_.empty()) return;
    // Without the application state the preview ducks with the export defaults.
    const AudioDuckingSettings ducking =
        editor_.appState() ? editor_.appState()->exportSettings().ducking : AudioDuckingSettings{};
    if (!ducking.isEnabled) return;
    const double t = editor_.playhead();
    auto after = std::upper_bound(voiceActivity_.begin(), voiceActivity_.end(), t,
                                  [](double time, const VoiceActivityWindow& w) { return time < w.time; });
    bool ducked = false;
    if (after != voiceActivity_.begin()) {
        ducked = std::prev(after)->isVoice;
        for (auto it = after; !ducked && it != voiceActivity_.end() && it->time <= t + ducking.lookAhead;
             ++it)
            ducked = it->isVoice;
    }
    const double volume = editor_.backgroundMusicVolume();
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

void Playback::processAudioIfNeeded() {
    const bool improve = editor_.audioSettings().improveAudio, stereo = editor_.audioSettings().stereoMode;
    if (improve == appliedImprove_ && stereo == appliedStereo_) return;
    if (!originalMicURL_ || editor_.audioSettings().isProcessing) return;
    AudioPanelSettings settings = editor_.audioSettings();
    settings.isProcessing = true;
    editor_.setAudioSettings(std::move(settings));
    runAudioProcessing(improve, stereo, *originalMicURL_);
}

QCoro::Task<void> Playback::runAudioProcessing(bool improve, bool stereo, std::filesystem::path file) {
    QPointer<Playback> self(this);
    std::optional<std::string> failure;
    try {
        if ((improve || stereo) && !editor_.services().audioProcessing)
            throw Error("Zelvo.EditorState", 2, "Audio processing is unavailable.");
        if (improve) file = co_await editor_.services().audioProcessing->improveAudio(file);
        if (stereo) file = co_await editor_.services().audioProcessing->applyStereoWidening(file);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;

    auto finish = [this] {
        AudioPanelSettings settings = editor_.audioSettings();
        settings.isProcessing = false;
        editor_.setAudioSettings(std::move(settings));
    };
    if (!failure) {
        const Track* voice = firstVoiceTrack(editor_.timeline());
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
                auto tracks = editor_.timeline().tracks();
                for (auto& track : tracks)
                    if (track.id == trackID) track.sourceURL = file;
                editor_.timeline().setTracks(std::move(tracks));
                if (auto old = audioPlayers_.find(trackID); old != audioPlayers_.end()) old->second->stop();
                player->prepareToPlay();
                player->setVolume(editor_.audioSettings().muteMicrophone ? 0.0f : static_cast<float>(trackVolume));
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
        AudioPanelSettings settings = editor_.audioSettings();
        settings.isProcessing = false;
        settings.improveAudio = appliedImprove_;
        settings.stereoMode = appliedStereo_;
        editor_.setAudioSettings(std::move(settings));
        logf("[Playback] Audio processing failed: %s", failure->c_str());
        if (AppState* app = editor_.appState()) app->setToastMessage(std::string(kAudioProcessingFailed));
        co_return;
    }
    appliedImprove_ = improve;
    appliedStereo_ = stereo;
    finish();
    logf("[Playback] Audio processing complete: improve=%d stereo=%d", improve ? 1 : 0, stereo ? 1 : 0);
    // A switch flipped while this job ran is applied now.
    processAudioIfNeeded();
}

// ---- music waveform ----------------------------------------------------------------------------

QCoro::Task<void> Playback::runWaveform(std::filesystem::path file) {
    QPointer<Playback> self(this);
    const std::uint64_t generation = ++waveformGeneration_;
    WaveformData data = co_await editor_.services().waveforms->extract(file, kWaveformSamples, 0, std::nullopt);
    if (!self || generation != waveformGeneration_) co_return;
    setBackgroundMusicWaveform(std::move(data.samples));
}

}  // namespace zelvo
