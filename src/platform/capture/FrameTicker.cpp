#include "platform/capture/FrameTicker.h"

#include <cmath>

namespace zelvo {

FrameSlotStep frameSlotStep(std::chrono::nanoseconds due, std::chrono::nanoseconds now,
                            std::chrono::nanoseconds interval) {
    if (now <= due || interval.count() <= 0) return {0, due};
    const std::int64_t behind = (now - due) / interval;
    return {behind, due + behind * interval};
}

FrameTicker::FrameTicker(MediaTime interval, std::function<bool()> tick) : tick_(std::move(tick)) {
    double seconds = interval.isNumeric() ? interval.seconds() : 0;
    if (!(seconds > 0)) seconds = 1.0 / 60;
    interval_ = std::chrono::nanoseconds(std::llround(seconds * 1e9));
    thread_ = std::thread([this] { run(); });
}

FrameTicker::~FrameTicker() { stop(); }

void FrameTicker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FrameTicker::run() {
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the host clock
    const auto start = Clock::now();
    std::chrono::nanoseconds due{0};
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, start + due, [this] { return stopping_; })) {
        lock.unlock();
        // Slots stay on the grid: moving it to a late wake-up would lose part of a slot each time.
        const FrameSlotStep step = frameSlotStep(due, Clock::now() - start, interval_);
        if (step.skipped > 0) skipped_.fetch_add(step.skipped);
        due = step.due + interval_;
        const bool more = tick_();
        lock.lock();
        if (!more) break;
    }
}

}  // namespace zelvo
