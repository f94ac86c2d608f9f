#pragma once
// One sound file played through the shared output: positioned, started at a time of the output
// device's clock, faded, retimed with its pitch kept, and looped over a window of the file.
// Thread: main thread (every call); the sound itself is mixed on the output's thread.

#include <filesystem>
#include <memory>

namespace zelvo {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual const std::filesystem::path& url() const = 0;
    // Seconds of sound in the file.
    virtual double duration() const = 0;
    // Seconds on the output device's clock: the time of the sample being heard now. Every player of
    // one output reads the same clock.
    virtual double deviceCurrentTime() const = 0;

    // Decoding runs ahead all the time, so this only reports that the player can start.
    virtual bool prepareToPlay() = 0;
    // Starts at once, or at `deviceTime`: players given the same time start on the same sample.
    // A time already past starts at once, as far into the sound as if it had started on time.
    virtual bool play() = 0;
    virtual bool playAtTime(double deviceTime) = 0;
    // Both keep the position; the next play continues from it.
    virtual void pause() = 0;
    virtual void stop() = 0;
    // From play until pause, stop or the end of the sound (with no loop left).
    virtual bool isPlaying() const = 0;

    // Seconds into the file.
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;

    // Linear gain (0 and up). With a fade the gain moves in a straight line from where it stands to
    // `volume` over `fadeDuration` seconds of playing; volume() gives the value last set.
    virtual float volume() const = 0;
    virtual void setVolume(float volume, double fadeDuration = 0) = 0;

    // Rate applies only while rate control is enabled; 1 plays as recorded, 2 twice as fast at the
    // same pitch. Kept within kMinRate ... kMaxRate.
    static constexpr float kMinRate = 1.0f / 16;
    static constexpr float kMaxRate = 16.0f;
    virtual bool enableRate() const = 0;
    virtual void setEnableRate(bool enabled) = 0;
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;

    // Repeats after the first pass: 0 plays once, n plays n + 1 times, -1 repeats without end.
    virtual int numberOfLoops() const = 0;
    virtual void setNumberOfLoops(int loops) = 0;
    // The part [start, end) of the file that repeats; an end of 0 (or past the file) is the file's
    // end. Playing before `start` runs into the window; the window starts out as the whole file.
    virtual void setLoopRange(double start, double end) = 0;
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    // Throws zelvo::Error when the file is missing, has no sound or cannot be decoded.
    virtual std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path& file) = 0;
};

}  // namespace zelvo
