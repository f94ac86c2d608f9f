#pragma once
// Calls a function on a thread of its own once per interval of the monotonic clock until it is
// stopped or the function says to end. The slots lie on one grid from the start: after a call that
// ran long (or a late wake-up) the next call comes at once; further missed slots are skipped, not
// caught up, and counted.
// Thread: constructed and stopped by the owner; the function runs on the ticker's thread.

#include "platform/core/MediaTime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvo {

// Where the ticker stands when it wakes at `now` for the slot due at `due`: the slots passed over
// without a call, and the due time of the slot it calls for now (the latest that has come).
struct FrameSlotStep {
    std::int64_t skipped = 0;
    std::chrono::nanoseconds due{0};
};
FrameSlotStep frameSlotStep(std::chrono::nanoseconds due, std::chrono::nanoseconds now,
                            std::chrono::nanoseconds interval);

class FrameTicker {
public:
    // `tick` returns false to end the ticking. An invalid or non-positive interval is 1/60 s.
    FrameTicker(MediaTime interval, std::function<bool()> tick);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    // Waits for a running call to end; no call starts afterwards.
    void stop();

    // Slots that passed without a call because the thread woke too late for them. Any thread.
    std::int64_t skippedSlots() const { return skipped_.load(); }

private:
    void run();

    std::chrono::nanoseconds interval_;
    std::function<bool()> tick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<std::int64_t> skipped_{0};
    std::thread thread_;
};

}  // namespace zelvo
