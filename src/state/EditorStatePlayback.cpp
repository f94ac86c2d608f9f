// Preview playback of EditorState: the clock, the tick and the audio players that follow the clips.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/audio/AudioPlayer.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "state/EditorState.h"
#include "state/StateLog.h"

namespace zelvo {
namespace {

constexpr double kClipTolerance = 0.01;
constexpr double kStartLead = 0.05;
constexpr double kClipFade = 0.04;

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

}  // namespace

float EditorState::volumeTarget(const Track& track, bool anySolo) const {
    const bool muted =
        track.isMuted || (track.type == Track::TrackType::voiceAudio && document_.audioSettings.muteMicrophone);
    if (muted || (anySolo && !track.isSolo)) return 0;
    return static_cast<float>(track.volume);
}

static bool anyAudioSolo(const Timeline& timeline) {
    for (const auto& track : timeline.tracks())
        if (track.isAudio() && track.isSolo) return true;
    return false;
}

std::optional<double> EditorState::sourceTime(const Uuid& trackID, double time) const {
    const Track* track = audioTrack(*timeline_, trackID);
    if (!track) return time;
    bool anyEnabled = false;
    for (const auto& clip : track->clips) anyEnabled |= !clip.isDisabled;
    if (!anyEnabled) return time;
    auto active = findActiveClip(*track, time, true);
    if (!active.clip) return std::nullopt;
    return active.clip->trimIn + active.offset * active.clip->speed;
}

void EditorState::syncAudioPlayerStates() {
    const bool anySolo = anyAudioSolo(*timeline_);
    for (const auto& track : timeline_->tracks()) {
        if (!track.isAudio()) continue;
        auto it = audioPlayers_.find(track.id);
        if (it != audioPlayers_.end()) it->second->setVolume(volumeTarget(track, anySolo));
    }
    if (bgMusicPlayer_) bgMusicPlayer_->setVolume(static_cast<float>(document_.backgroundMusicVolume));
}

void EditorState::play() {
    if (isPlaying_) return;
    const double duration = timeline_->duration();
    if (playhead_ >= duration && duration > 0) setPlayhead(0);
    setIsPlaying(true);
    lastActiveClipID_.clear();
    syncAudioPlayerStates();

    AudioPlayer* first = bgMusicPlayer_
                             ? bgMusicPlayer_.get()
                             : (audioPlayers_.empty() ? nullptr : audioPlayers_.begin()->second.get());
    if (bgMusicPlayer_) bgMusicPlayer_->prepareToPlay();
    for (auto& [id, player] : audioPlayers_) player->prepareToPlay();
    const double startAt = first ? first->deviceCurrentTime() + kStartLead : kStartLead;

    for (const auto& track : timeline_->tracks()) {
        auto it = audioPlayers_.find(track.id);
        if (!track.isAudio() || it == audioPlayers_.end()) continue;
        AudioPlayer& player = *it->second;
        const auto source = sourceTime(track.id, playhead_);
        player.setCurrentTime(source.value_or(playhead_));
        float rate = 1;
        for (const auto& clip : track.clips) {
            if (!clip.isDisabled && clip.startTime <= playhead_ && playhead_ < clip.endTime()) {
                rate = static_cast<float>(clip.speed);
                break;
            }
        }
        player.setRate(rate);
        player.playAtTime(startAt);
        logf("[EditorState] Audio play track %s: vol=%.2f currentTime=%.2f srcTime=%.2f rate=%.1f",
             shortID(track.id).c_str(), player.volume(), player.currentTime(), source.value_or(playhead_),
             player.rate());
    }

    if (bgMusicPlayer_) {
        positionMusic();
        bgMusicPlayer_->playAtTime(startAt);
    }

    playbackStartPlayhead_ = playhead_;
    playbackStartHostTime_ = hostNow();
    playbackTimer_ =
        timers_->start(std::chrono::nanoseconds(33'333'333), TimerRepeat::repeating, [this] { tick(); });
}

void EditorState::tick() {
    if (!isPlaying_) {
        playbackTimer_.reset();
        return;
    }
    const double duration = timeline_->duration();
    const double t = std::min(duration, playbackStartPlayhead_ + (hostNow() - playbackStartHostTime_));
    setPlayhead(t);
    syncAudioToClips(t);
    applyDucking();
    if (!document_.viewKeyframes.empty()) applyViewKeyframes();
    if (duration > 0 && playhead_ >= duration) {
        setIsPlaying(false);
        stopAudioPlayers();
        playbackTimer_.reset();
    }
}

void EditorState::syncAudioToClips(double time) {
    const bool anySolo = anyAudioSolo(*timeline_);
    const double now = hostNow();
    for (const auto& track : timeline_->tracks()) {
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

void EditorState::seek(double seconds) {
    setPlayhead(std::clamp(seconds, 0.0, std::max(0.0, timeline_->duration())));
    playbackStartPlayhead_ = playhead_;
    playbackStartHostTime_ = hostNow();
    lastActiveClipID_.clear();
    const bool running = isPlaying_;
    for (const auto& track : timeline_->tracks()) {
        auto it = audioPlayers_.find(track.id);
        if (!track.isAudio() || it == audioPlayers_.end()) continue;
        it->second->setCurrentTime(sourceTime(track.id, playhead_).value_or(playhead_));
        if (running && !it->second->isPlaying()) it->second->play();
    }
    if (bgMusicPlayer_) {
        positionMusic();
        if (running && !bgMusicPlayer_->isPlaying()) bgMusicPlayer_->play();
    }
}

void EditorState::positionMusic() {
    const double end = document_.backgroundMusicTrimEnd > 0 ? document_.backgroundMusicTrimEnd : bgMusicPlayer_->duration();
    double loop = end - document_.backgroundMusicTrimStart;
    if (loop <= 0.01) loop = 0.01;
    bgMusicPlayer_->setCurrentTime(document_.backgroundMusicTrimStart + std::fmod(playhead_, loop));
}

void EditorState::buildBgMusicPlayer() {
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
    bgMusicPlayer_.reset();
    ++waveformGeneration_;  // a waveform still being read is for the music replaced here
    setBackgroundMusicWaveform({});
    const std::optional<std::filesystem::path> path = document_.backgroundMusicURL;
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        setBackgroundMusicTrimStart(0);
        setBackgroundMusicTrimEnd(0);
        bgMusicPlayerURL_.reset();
        emit bgMusicPlayerChanged();
        return;
    }
    std::unique_ptr<AudioPlayer> player;
    try {
        if (!playerFactory_) throw Error("Zelvo.EditorState", 1, "No audio output.");
        player = playerFactory_->makeAudioPlayer(*path);
    } catch (const std::exception& e) {
        logf("[EditorState] Failed to load background music: %s", e.what());
        emit bgMusicPlayerChanged();
        return;
    }
    player->prepareToPlay();
    player->setVolume(static_cast<float>(document_.backgroundMusicVolume));
    player->setNumberOfLoops(-1);
    const double duration = player->duration();
    // Trims read from a project, or set for this same file, stay while they fit it.
    const bool sameFile = !bgMusicPlayerURL_ || *bgMusicPlayerURL_ == *document_.backgroundMusicURL;
    const double start = document_.backgroundMusicTrimStart, end = document_.backgroundMusicTrimEnd;
    const bool fits = start >= 0 && start < duration && (end == 0 || (end > start && end <= duration));
    if (!(sameFile && fits)) {
        setBackgroundMusicTrimStart(0);
        setBackgroundMusicTrimEnd(duration);
    } else if (end == 0) {
        setBackgroundMusicTrimEnd(duration);  // no end set: the whole file, as the trim view shows it
    }
    // The preview repeats the trimmed window, as the export does, not the whole file.
    player->setLoopRange(document_.backgroundMusicTrimStart, document_.backgroundMusicTrimEnd);
    bgMusicPlayer_ = std::move(player);
    bgMusicPlayerURL_ = document_.backgroundMusicURL;
    emit bgMusicPlayerChanged();
    logf("[EditorState] Background music ready: %s (%.1fs)", path->filename().c_str(), duration);
    if (services_.waveforms) runWaveform(*path);
}

void EditorState::pause() {
    setIsPlaying(false);
    playbackTimer_.reset();
    for (auto& [id, player] : audioPlayers_) player->pause();
    if (bgMusicPlayer_) bgMusicPlayer_->pause();
}

void EditorState::stopAudioPlayers() {
    for (auto& [id, player] : audioPlayers_) player->stop();
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
}

void EditorState::buildAudioPlayers() {
    for (auto& [id, player] : audioPlayers_) player->stop();
    audioPlayers_.clear();
    // Fresh players stand at the start of their files: the next tick must position them again.
    lastActiveClipID_.clear();
    audioFadeDeadline_.clear();

    for (const auto& track : timeline_->tracks()) {
        if (!track.isAudio()) continue;
        const std::optional<std::filesystem::path>& path = track.sourceURL;
        std::error_code error;
        if (!path || !std::filesystem::is_regular_file(*path, error)) {
            logf("[EditorState] No source file for audio track '%s'", track.name.c_str());
            continue;
        }
        std::unique_ptr<AudioPlayer> player;
        try {
            if (!playerFactory_) throw Error("Zelvo.EditorState", 1, "No audio output.");
            player = playerFactory_->makeAudioPlayer(*path);
        } catch (const std::exception& e) {
            logf("[EditorState] Failed to create audio player for '%s': %s", track.name.c_str(), e.what());
            continue;
        }
        player->prepareToPlay();
        player->setVolume(static_cast<float>(track.volume));
        player->setEnableRate(true);
        logf("[EditorState] Audio player ready for '%s' (%.1fs) \u2192 %s", track.name.c_str(),
             player->duration(), path->filename().c_str());
        audioPlayers_[track.id] = std::move(player);
        if (track.type == Track::TrackType::voiceAudio && !originalMicURL_) originalMicURL_ = track.sourceURL;
    }
    buildBgMusicPlayer();
    analyzeVoiceForDucking();
}

void EditorState::stopAllAudio() {
    pause();
    for (auto& [id, player] : audioPlayers_) player->stop();
    audioPlayers_.clear();
    if (bgMusicPlayer_) bgMusicPlayer_->stop();
    bgMusicPlayer_.reset();
    undoStack_.clear();
    redoStack_.clear();
    setCanUndo(false);
    setCanRedo(false);
}

}  // namespace zelvo
