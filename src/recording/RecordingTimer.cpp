#include "recording/RecordingTimer.h"

#include "platform/core/Log.h"

#include <cstdio>

namespace zelvo {

namespace {

void logAt(const char* what, double seconds) {
    char line[80];
    std::snprintf(line, sizeof line, "[RC] Recording %s at %.1fs", what, seconds);
    log(line);
}

}  // namespace

RecordingTimer::RecordingTimer(AtomicPauseFlag& pauseFlag, const Clock& clock, TimerSource& timers,
                               std::function<void()> onChange)
    : pauseFlag_(pauseFlag), clock_(clock), timers_(timers), onChange_(std::move(onChange)) {}

double RecordingTimer::recordedNow() const {
    return elapsedBeforePause_ + (runStart_ ? (clock_.now() - *runStart_).seconds() : 0);
}

void RecordingTimer::start() { start(clock_.now()); }

void RecordingTimer::start(const MediaTime& at) {
    elapsedBeforePause_ = 0;
    elapsedTime_ = 0;
    isPaused_ = false;
    pauseFlag_.markStarted(at);
    runStart_ = at;
    ticker_ = timers_.start(kTickInterval, TimerRepeat::repeating, [this] { tick(); });
    changed();
}

bool RecordingTimer::pause() {
    if (isPaused_) return false;
    isPaused_ = true;
    const MediaTime now = clock_.now();
    pauseFlag_.markPaused(now);
    if (runStart_) elapsedBeforePause_ += (now - *runStart_).seconds();
    runStart_.reset();
    logAt("paused", elapsedTime_);
    changed();
    return true;
}

bool RecordingTimer::resume() {
    if (!isPaused_) return false;
    isPaused_ = false;
    const MediaTime now = clock_.now();
    pauseFlag_.markResume(now);
    runStart_ = now;
    logAt("resumed", elapsedTime_);
    changed();
    return true;
}

void RecordingTimer::tick() {
    if (!runStart_) return;  // paused: the shown time stands still
    elapsedTime_ = recordedNow();
    changed();
}

double RecordingTimer::stop() {
    ticker_.reset();
    const MediaTime now = clock_.now();
    pauseFlag_.markStopped(now);
    elapsedTime_ = elapsedBeforePause_ + (runStart_ ? (now - *runStart_).seconds() : 0);
    changed();
    return elapsedTime_;
}

void RecordingTimer::discard() {
    ticker_.reset();
    elapsedTime_ = 0;
    elapsedBeforePause_ = 0;
    runStart_.reset();
    isPaused_ = false;
    pauseFlag_.reset();
    changed();
}

}  // namespace zelvo
