#pragma once
// Calls a function on a thread of its own once per interval of the monotonic clock until it is
// stopped or the function says to end. After a call that ran long (or a late wake-up) the next
// call comes at once; further missed slots are skipped, not caught up.
// Thread: constructed and stopped by the owner; the function runs on the ticker's thread.

#include "platform/core/MediaTime.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvo {

class FrameTicker {
public:
    // `tick` returns false to end the ticking. An invalid or non-positive interval is 1/60 s.
    FrameTicker(MediaTime interval, std::function<bool()> tick);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    // Waits for a running call to end; no call starts afterwards.
    void stop();

private:
    void run();

    std::chrono::nanoseconds interval_;
    std::function<bool()> tick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zelvo
