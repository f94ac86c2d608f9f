#include "platform/capture/FrameTicker.h"

#include <cmath>

namespace zelvo {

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
    auto next = Clock::now();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
        lock.unlock();
        next += interval_;
        const auto now = Clock::now();
        if (next < now) next = now;  // late: one call at once, the other missed slots are skipped
        const bool more = tick_();
        lock.lock();
        if (!more) break;
    }
}

}  // namespace zelvo
