#pragma once
// Audio players that only record what they are told, for the editor's playback tests. The
// application never links this library. Thread: the test's thread.

#include <map>
#include <set>
#include <vector>

#include "platform/audio/AudioPlayer.h"

namespace zelvo::testing {

class FakeAudioPlayer final : public AudioPlayer {
public:
    FakeAudioPlayer(std::filesystem::path file, double duration, const double* deviceTime);

    const std::filesystem::path& url() const override { return file_; }
    double duration() const override { return duration_; }
    double deviceCurrentTime() const override { return *deviceTime_; }
    bool prepareToPlay() override { return true; }
    bool play() override;
    bool playAtTime(double deviceTime) override;
    void pause() override { playing_ = false; }
    void stop() override;
    bool isPlaying() const override { return playing_; }
    double currentTime() const override { return currentTime_; }
    void setCurrentTime(double seconds) override;
    float volume() const override { return volume_; }
    void setVolume(float volume, double fadeDuration = 0) override;
    bool enableRate() const override { return enableRate_; }
    void setEnableRate(bool enabled) override { enableRate_ = enabled; }
    float rate() const override { return rate_; }
    void setRate(float rate) override { rate_ = rate; }
    int numberOfLoops() const override { return loops_; }
    void setNumberOfLoops(int loops) override { loops_ = loops; }
    void setLoopRange(double start, double end) override { loopRange_ = {start, end}; }

    // What the tests read.
    std::vector<double> positions;   // every setCurrentTime
    std::vector<double> startTimes;  // every playAtTime
    double lastFade = 0;
    int stops = 0;
    std::pair<double, double> loopRange_{0, 0};

private:
    std::filesystem::path file_;
    double duration_;
    const double* deviceTime_;
    bool playing_ = false;
    double currentTime_ = 0;
    float volume_ = 1;
    bool enableRate_ = false;
    float rate_ = 1;
    int loops_ = 0;
};

class FakeAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path& file) override;

    // The newest player made for `file`, or null.
    FakeAudioPlayer* player(const std::filesystem::path& file) const;

    double deviceTime = 100;
    double fileDuration = 60;
    std::set<std::filesystem::path> undecodable;
    int made = 0;

private:
    std::map<std::filesystem::path, FakeAudioPlayer*> players_;
};

}  // namespace zelvo::testing
