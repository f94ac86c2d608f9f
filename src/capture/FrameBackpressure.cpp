#include "capture/FrameBackpressure.h"

#include "platform/core/Log.h"

namespace zelvo {

namespace {
// One line for the 1st, 121st, 241st ... drop.
constexpr std::int64_t kDropsPerLogLine = 120;
}  // namespace

FrameBackpressure::FrameBackpressure(std::int64_t maxInFlight, std::string label)
    : maxInFlight_(maxInFlight), label_(std::move(label)) {}

bool FrameBackpressure::acquire() {
    std::int64_t droppedNow = 0;
    {
        std::lock_guard guard(lock_);
        if (inFlight_ < maxInFlight_) {
            ++inFlight_;
            return true;
        }
        droppedNow = ++dropped_;
    }
    if (droppedNow % kDropsPerLogLine == 1) {
        log("[FrameBackpressure] ⚠️ encoder behind — dropping frames (", droppedNow, " dropped) → ",
            label_);
    }
    return false;
}

void FrameBackpressure::release() {
    std::lock_guard guard(lock_);
    if (inFlight_ > 0) --inFlight_;
}

std::int64_t FrameBackpressure::inFlight() const {
    std::lock_guard guard(lock_);
    return inFlight_;
}

std::int64_t FrameBackpressure::dropped() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

}  // namespace zelvo
