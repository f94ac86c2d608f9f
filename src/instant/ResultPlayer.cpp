#include "instant/ResultPlayer.h"

#include "editor/player/PreviewPlayer.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/media/Asset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvo {

std::string instantTimeString(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    const long long s = std::llround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::optional<double> movieDisplayAspect(const std::filesystem::path& movie) {
    std::shared_ptr<const Asset> asset;
    try {
        asset = Asset::open(movie);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!asset) return std::nullopt;
    const auto tracks = asset->tracks(MediaType::Video);
    if (tracks.empty()) return std::nullopt;
    const Size n = tracks.front().naturalSize;
    const AffineTransform& t = tracks.front().preferredTransform;
    const double width = t.a * n.width + t.c * n.height;
    const double height = t.b * n.width + t.d * n.height;
    if (width == 0 || height == 0 || std::isnan(width) || std::isnan(height)) return std::nullopt;
    return std::abs(width / height);
}

int videoAreaHeight(double aspect, int width) {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 16.0 / 9;
    return static_cast<int>(std::lround(width / aspect));
}

ResultPlayer::ResultPlayer(std::filesystem::path movie, AudioPlayerFactory* audio, const Clock* clock,
                           QObject* parent)
    : QObject(parent),
      clock_(clock ? *clock : HostClock::shared()),
      picture_(std::make_unique<editor::PreviewPlayer>(movie, clock_)) {
    if (audio) {
        try {
            sound_ = audio->makeAudioPlayer(movie);
            sound_->prepareToPlay();
        } catch (const std::exception& e) {
            // A movie without sound plays its picture.
            log("[InstantResult] No sound to play: ", e.what());
        }
    }
    try {
        // The asset's length is its longest track's end: a sound longer than the picture counts.
        if (auto asset = Asset::open(movie)) {
            const double seconds = asset->duration().seconds();
            if (std::isfinite(seconds) && seconds > 0) duration_ = seconds;
        }
    } catch (const std::exception&) {
    }
    observer_.setInterval(kObserverIntervalMs);
    connect(&observer_, &QTimer::timeout, this, &ResultPlayer::observe);
}

ResultPlayer::~ResultPlayer() = default;

void ResultPlayer::play() {
    isPlaying_ = true;
    resumeMedia();
    observer_.start();
    emit stateChanged();
}

void ResultPlayer::pause() {
    if (!isPlaying_) return;
    isPlaying_ = false;
    pauseMedia();
    currentTime_ = runningTime();
    emit stateChanged();
}

void ResultPlayer::seek(double seconds) {
    currentTime_ = std::clamp(seconds, 0.0, duration_);
    seekExactly(currentTime_);
    if (isPlaying_ && !isScrubbing_) resumeMedia();
    emit timeChanged();
}

void ResultPlayer::togglePlay() {
    if (isPlaying_) {
        isPlaying_ = false;
        pauseMedia();
    } else {
        isPlaying_ = true;
        resumeMedia();
        observer_.start();
    }
    emit stateChanged();
}

void ResultPlayer::setMuted(bool muted) {
    isMuted_ = muted;
    if (sound_) sound_->setVolume(muted ? 0.0f : 1.0f);
    emit stateChanged();
}

void ResultPlayer::setScrubbing(bool scrubbing) {
    isScrubbing_ = scrubbing;
    if (scrubbing) {
        pauseMedia();
    } else {
        seekExactly(currentTime_);
        if (isPlaying_) resumeMedia();
    }
}

void ResultPlayer::scrubTo(double seconds) {
    if (!isScrubbing_) return;
    currentTime_ = std::clamp(seconds, 0.0, duration_);
    seekExactly(currentTime_);
    emit timeChanged();
}

void ResultPlayer::teardown() {
    observer_.stop();
    pauseMedia();
}

void ResultPlayer::observe() {
    if (isScrubbing_) return;
    const double now = runningTime();
    const bool atEnd = isPlaying_ && duration_ > 0.01 && now >= duration_ - kEndSlack;
    if (atEnd && !looping_) {
        isPlaying_ = false;
        pauseMedia();
        currentTime_ = duration_;
        emit stateChanged();
    } else if (atEnd) {
        // Loops while it plays.
        seekExactly(0);
        resumeMedia();
        currentTime_ = 0;
    } else {
        currentTime_ = std::clamp(now, 0.0, duration_);
    }
    emit timeChanged();
}

void ResultPlayer::seekExactly(double seconds) {
    runFrom_ = seconds;
    runSince_ = clock_.nowSeconds();
    picture_->seek(seconds, 0);
    if (sound_) sound_->setCurrentTime(seconds);
}

void ResultPlayer::pauseMedia() {
    if (running_) runFrom_ = runningTime();
    running_ = false;
    picture_->pause();
    if (sound_) sound_->pause();
}

void ResultPlayer::resumeMedia() {
    if (!running_) {
        running_ = true;
        runSince_ = clock_.nowSeconds();
    }
    picture_->play();
    if (sound_) sound_->play();
}

double ResultPlayer::runningTime() const {
    const double t = running_ ? runFrom_ + (clock_.nowSeconds() - runSince_) : runFrom_;
    return std::clamp(std::isfinite(t) ? t : 0.0, 0.0, duration_);
}

}  // namespace zelvo
