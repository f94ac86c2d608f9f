#include "state/testing/FakeAudioPlayer.h"

#include "platform/core/Error.h"

namespace zelvo::testing {

FakeAudioPlayer::FakeAudioPlayer(std::filesystem::path file, double duration, const double* deviceTime)
    : file_(std::move(file)), duration_(duration), deviceTime_(deviceTime) {}

bool FakeAudioPlayer::play() {
    playing_ = true;
    return true;
}

bool FakeAudioPlayer::playAtTime(double deviceTime) {
    startTimes.push_back(deviceTime);
    playing_ = true;
    return true;
}

void FakeAudioPlayer::stop() {
    playing_ = false;
    ++stops;
}

void FakeAudioPlayer::setCurrentTime(double seconds) {
    currentTime_ = seconds;
    positions.push_back(seconds);
}

void FakeAudioPlayer::setVolume(float volume, double fadeDuration) {
    volume_ = volume;
    lastFade = fadeDuration;
}

std::unique_ptr<AudioPlayer> FakeAudioPlayerFactory::makeAudioPlayer(const std::filesystem::path& file) {
    if (undecodable.contains(file)) throw Error("Zelvo.AudioError", 2, "The file has no sound.");
    auto player = std::make_unique<FakeAudioPlayer>(file, fileDuration, &deviceTime);
    players_[file] = player.get();
    ++made;
    return player;
}

FakeAudioPlayer* FakeAudioPlayerFactory::player(const std::filesystem::path& file) const {
    auto it = players_.find(file);
    return it == players_.end() ? nullptr : it->second;
}

}  // namespace zelvo::testing
