#pragma once
// A clock that stands still until a test moves it. Usable on any thread.

#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace zelvo::testing {

class ManualClock final : public Clock {
public:
    // Nanoseconds, like the host clock; starts at `start` seconds.
    explicit ManualClock(double start = 0);

    MediaTime now() const override;
    void advance(std::chrono::nanoseconds by);
    void set(std::chrono::nanoseconds sinceZero);
    std::chrono::nanoseconds elapsed() const { return std::chrono::nanoseconds(nanos_.load()); }

private:
    std::atomic<std::int64_t> nanos_;
};

}  // namespace zelvo::testing
