#pragma once
// The editor's preview playback and its audio: the playhead follows the host clock from the last
// play or seek, ticking every 1/30 s; one audio player per audio track with a readable file follows
// its clips, the looping music player follows the trims and ducks under the voice, and the voice
// track follows the improve and stereo switches. Owned by its `EditorState`. Thread: main thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "model/Timeline.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"
#include "state/AudioProcessing.h"

namespace zelvo {

class AudioPlayer;
class AudioPlayerFactory;
class EditorState;

class Playback : public QObject {
    Q_OBJECT

public:
    Playback(EditorState& editor, const Clock& clock, TimerSource& timers, AudioPlayerFactory* players);
    ~Playback() override;

    static constexpr double kTickInterval = 1.0 / 30;
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing);
    void play();
    void pause();
    void seek(double seconds);
    // Source-file time of a track at a timeline time; the time itself for an unknown or empty track.
    std::optional<double> sourceTime(const Uuid& trackID, double time) const;
    void syncAudioToClips(double time);
    // Mute, solo and volume onto the players, without moving them.
    void syncAudioPlayerStates();
    // Discards and recreates every player; run after anything that replaces or changes the audio tracks.
    void buildAudioPlayers();
    // A new recording: what was done to the previous one's voice does not carry over.
    void startRecording();
    void stopAudioPlayers();
    // (Re)creates the looping music player from `backgroundMusicURL`. The trim window is kept while
    // it fits the same file, and reset to the whole file for a new one.
    void buildBgMusicPlayer();
    AudioPlayer* bgMusicPlayer() const { return bgMusicPlayer_.get(); }
    // Music is chosen but no player could be made for it (a missing or unreadable file).
    bool backgroundMusicUnplayable() const;
    // The music file's peaks, read in the background after its player is made.
    const std::vector<float>& backgroundMusicWaveform() const { return backgroundMusicWaveform_; }
    void setBackgroundMusicWaveform(std::vector<float> samples);
    // Analyses the first voice track in the background for ducking.
    void analyzeVoiceForDucking();
    const std::vector<VoiceActivityWindow>& voiceActivity() const { return voiceActivity_; }
    // One tick's step of the music gain toward its ducked or normal level.
    void applyDucking();
    // Brings the voice track in line with the improve and stereo switches of `audioSettings`. A
    // switch flipped while a job runs is applied when it ends; a failed job puts the switches back
    // to what the track holds and says so in a toast.
    void processAudioIfNeeded();
    static constexpr std::string_view kAudioProcessingFailed = "Audio processing failed";
    bool appliedImprove() const { return appliedImprove_; }
    bool appliedStereo() const { return appliedStereo_; }
    // Pauses, drops every player and empties the editor's history.
    void stopAllAudio();
    const std::map<Uuid, std::unique_ptr<AudioPlayer>>& audioPlayers() const { return audioPlayers_; }
    const std::optional<std::filesystem::path>& originalMicURL() const { return originalMicURL_; }
    bool isPlaybackTimerRunning() const { return playbackTimer_ != nullptr; }

signals:
    void isPlayingChanged();
    // The music player was made again, or dropped.
    void bgMusicPlayerChanged();
    void backgroundMusicWaveformChanged();

private:
    void tick();
    float volumeTarget(const Track& track, bool anySolo) const;
    double hostNow() const { return clock_.nowSeconds(); }
    void positionMusic();
    QCoro::Task<void> runVoiceAnalysis(std::filesystem::path file);
    QCoro::Task<void> runWaveform(std::filesystem::path file);
    QCoro::Task<void> runAudioProcessing(bool improve, bool stereo, std::filesystem::path file);

    EditorState& editor_;
    const Clock& clock_;
    TimerSource& timers_;
    AudioPlayerFactory* playerFactory_;
    bool isPlaying_ = false;
    std::unique_ptr<TimerHandle> playbackTimer_;
    double playbackStartPlayhead_ = 0;
    double playbackStartHostTime_ = 0;
    std::map<Uuid, std::unique_ptr<AudioPlayer>> audioPlayers_;
    std::optional<std::filesystem::path> originalMicURL_;
    std::unique_ptr<AudioPlayer> bgMusicPlayer_;
    std::optional<std::filesystem::path> bgMusicPlayerURL_;  // the file the current trims were set for
    std::vector<float> backgroundMusicWaveform_;
    std::map<Uuid, std::optional<Uuid>> lastActiveClipID_;
    std::map<Uuid, double> audioFadeDeadline_;
    std::vector<VoiceActivityWindow> voiceActivity_;
    std::uint64_t voiceAnalysisGeneration_ = 0;
    std::uint64_t waveformGeneration_ = 0;
    bool appliedImprove_ = false;
    bool appliedStereo_ = false;
};

}  // namespace zelvo
