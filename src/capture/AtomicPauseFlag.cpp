#include "capture/AtomicPauseFlag.h"

namespace zelvo {

bool AtomicPauseFlag::isPaused() const {
    std::lock_guard guard(lock_);
    return paused_;
}

MediaTime AtomicPauseFlag::totalPauseOffset() const {
    std::lock_guard guard(lock_);
    return totalPauseOffset_;
}

void AtomicPauseFlag::markPaused(const MediaTime& hostTime) {
    std::lock_guard guard(lock_);
    paused_ = true;
    pauseStartTime_ = hostTime;
}

void AtomicPauseFlag::markResume(const MediaTime& hostTime) {
    std::lock_guard guard(lock_);
    paused_ = false;
    if (!pauseStartTime_.isValid()) return;
    const MediaTime length = hostTime - pauseStartTime_;
    if (length.seconds() > 0) totalPauseOffset_ += length;
    pauseStartTime_ = MediaTime::invalid();
}

void AtomicPauseFlag::reset() {
    std::lock_guard guard(lock_);
    paused_ = false;
    pauseStartTime_ = MediaTime::invalid();
    totalPauseOffset_ = MediaTime::zero();
}

MediaTime AtomicPauseFlag::adjustedTime(const MediaTime& time) const {
    const MediaTime offset = totalPauseOffset();
    // Not greater than zero also covers a NaN second count.
    if (!(offset.seconds() > 0)) return time;
    return time - offset;
}

}  // namespace zelvo
