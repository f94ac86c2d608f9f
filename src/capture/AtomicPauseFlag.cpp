#include "capture/AtomicPauseFlag.h"

#include <algorithm>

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
    if (length.seconds() > 0) {
        totalPauseOffset_ += length;
        pauses_.push_back({pauseStartTime_, hostTime});
    }
    pauseStartTime_ = MediaTime::invalid();
}

void AtomicPauseFlag::reset() {
    std::lock_guard guard(lock_);
    phase_ = Phase::unmarked;
    startTime_ = MediaTime::invalid();
    stopTime_.reset();
    paused_ = false;
    pauseStartTime_ = MediaTime::invalid();
    totalPauseOffset_ = MediaTime::zero();
    pauses_.clear();
}

void AtomicPauseFlag::awaitStart() {
    reset();
    std::lock_guard guard(lock_);
    phase_ = Phase::awaitingStart;
}

void AtomicPauseFlag::markStarted(const MediaTime& hostTime) {
    reset();
    std::lock_guard guard(lock_);
    phase_ = Phase::started;
    startTime_ = hostTime;
}

void AtomicPauseFlag::markStopped(const MediaTime& hostTime) {
    std::lock_guard guard(lock_);
    // Stopped while paused, the take ended where the pause began.
    stopTime_ = paused_ && pauseStartTime_.isValid() ? std::min(hostTime, pauseStartTime_) : hostTime;
}

std::optional<MediaTime> AtomicPauseFlag::startTime() const {
    std::lock_guard guard(lock_);
    if (phase_ != Phase::started) return std::nullopt;
    return startTime_;
}

std::optional<MediaTime> AtomicPauseFlag::adjustedStopTime() const {
    std::lock_guard guard(lock_);
    if (!stopTime_) return std::nullopt;
    MediaTime offset = MediaTime::zero();
    for (const Pause& pause : pauses_)
        if (pause.end <= *stopTime_) offset += pause.end - pause.start;
    return *stopTime_ - offset;
}

MediaTime AtomicPauseFlag::adjustedTime(const MediaTime& time) const {
    const MediaTime offset = totalPauseOffset();
    // Not greater than zero also covers a NaN second count.
    if (!(offset.seconds() > 0)) return time;
    return time - offset;
}

std::vector<AtomicPauseFlag::Span> AtomicPauseFlag::keptSpans(const MediaTime& from, const MediaTime& to) const {
    std::lock_guard guard(lock_);
    std::vector<Span> spans;
    if (phase_ == Phase::awaitingStart || !from.isNumeric() || !to.isNumeric()) return spans;
    MediaTime cursor = from;
    MediaTime end = to;
    if (phase_ == Phase::started) cursor = std::max(cursor, startTime_);
    if (stopTime_) end = std::min(end, *stopTime_);
    if (paused_ && pauseStartTime_.isValid()) end = std::min(end, pauseStartTime_);
    MediaTime offset = MediaTime::zero();
    for (const Pause& pause : pauses_) {
        if (!(cursor < end)) break;
        if (pause.end <= cursor) {
            offset += pause.end - pause.start;
            continue;
        }
        if (end <= pause.start) break;
        if (cursor < pause.start) spans.push_back({cursor, pause.start, cursor - offset});
        cursor = pause.end;
        offset += pause.end - pause.start;
    }
    if (cursor < end) spans.push_back({cursor, end, cursor - offset});
    return spans;
}

std::optional<MediaTime> AtomicPauseFlag::keptTime(const MediaTime& time) const {
    if (!time.isNumeric()) return std::nullopt;
    const std::vector<Span> spans = keptSpans(time, time + MediaTime(1, 1'000'000'000));
    if (spans.empty() || spans.front().from != time) return std::nullopt;
    return spans.front().adjustedFrom;
}

bool AtomicPauseFlag::precedesStart(const MediaTime& time) const {
    std::lock_guard guard(lock_);
    return phase_ == Phase::awaitingStart || (phase_ == Phase::started && time < startTime_);
}

bool AtomicPauseFlag::isSettled(const MediaTime& time, const MediaTime& now) const {
    std::lock_guard guard(lock_);
    return stopTime_.has_value() || time <= now;
}

}  // namespace zelvo
