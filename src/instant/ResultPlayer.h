#pragma once
// The result card's player: the movie's picture from the editor's preview player (so a scrub shows
// the exact frame under the slider), its sound through the program's audio players, looping while it
// plays, muting, and the scrub rules (held paused while the slider is dragged, resumed after). The
// movie lasts as long as its longest track, and its time runs on the clock, so a sound that goes on
// after the last picture is played to its end before the loop.
// Thread: main thread.

#include "platform/audio/AudioPlayer.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zelvo {

class Clock;
namespace editor {
class PreviewPlayer;
}

// "m:ss" of whole seconds rounded half away from zero, minutes unbounded; "0:00" for anything not
// finite or below zero.
std::string instantTimeString(double seconds);
// Width / height of the movie's displayed picture (its rotation applied); none when it has no
// readable video track or a side of zero.
std::optional<double> movieDisplayAspect(const std::filesystem::path& movie);
// The height of the card's video area for a picture of `aspect`.
int videoAreaHeight(double aspect, int width = 360);

class ResultPlayer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kObserverIntervalMs = 50;
    static constexpr double kEndSlack = 0.03;  // seconds before the end that count as the end

    // `audio` makes the sound's player (none: silent); `clock` runs the picture (the host's when null).
    ResultPlayer(std::filesystem::path movie, AudioPlayerFactory* audio, const Clock* clock = nullptr,
                 QObject* parent = nullptr);
    ~ResultPlayer() override;

    editor::PreviewPlayer& picture() const { return *picture_; }
    double duration() const { return duration_; }  // the longest track's end; 0.01 until known
    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    bool isMuted() const { return isMuted_; }
    bool isScrubbing() const { return isScrubbing_; }
    bool hasSound() const { return sound_ != nullptr; }

    void play();
    void pause();
    void togglePlay();
    // Loops while it plays (the default), or stops on its last picture at the end.
    void setLooping(bool looping) { looping_ = looping; }
    // Stopped at the end (only without looping).
    bool hasEnded() const { return !looping_ && !isPlaying_ && currentTime_ >= duration_ - kEndSlack; }
    // Moves to `seconds` exactly, playing on if it plays.
    void seek(double seconds);
    void setMuted(bool muted);
    // The slider's drag starts (true) or ends (false).
    void setScrubbing(bool scrubbing);
    // The slider moved to `seconds`; seeks only while scrubbing.
    void scrubTo(double seconds);
    // Stops the time updates and pauses; the player stays.
    void teardown();
    // One observer tick: the time, and the loop at the end.
    void observe();

signals:
    void timeChanged();
    void stateChanged();

private:
    void seekExactly(double seconds);
    void pauseMedia();
    void resumeMedia();
    // Where the movie is: counted on the clock from the last start while it runs.
    double runningTime() const;

    const Clock& clock_;
    std::unique_ptr<editor::PreviewPlayer> picture_;
    std::unique_ptr<AudioPlayer> sound_;
    QTimer observer_;
    double duration_ = 0.01;
    double currentTime_ = 0;
    bool running_ = false;  // the media runs (playing and not held by a scrub)
    double runFrom_ = 0;    // movie seconds at runSince_
    double runSince_ = 0;   // clock seconds
    bool isPlaying_ = false;
    bool isMuted_ = false;
    bool isScrubbing_ = false;
    bool looping_ = true;
};

}  // namespace zelvo
