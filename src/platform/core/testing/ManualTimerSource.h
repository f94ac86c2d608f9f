#pragma once
// Timers that fire only when a test advances time. Each firing moves the clock to the timer's
// deadline first, so a callback sees the time it was due. Thread: the test's thread.

#include "platform/core/TimerSource.h"
#include "platform/core/testing/ManualClock.h"

#include <cstdint>
#include <map>
#include <memory>

namespace zelvo::testing {

class ManualTimerSource final : public TimerSource {
public:
    explicit ManualTimerSource(ManualClock& clock);
    ~ManualTimerSource() override;

    std::unique_ptr<TimerHandle> start(std::chrono::nanoseconds interval, TimerRepeat repeat,
                                       std::function<void()> callback) override;

    // Moves the clock on by `by`, firing every timer due on the way in deadline order (timers due
    // at the same instant in the order they were started). A timer started by a callback fires in
    // the same advance if it falls due within it.
    void advance(std::chrono::nanoseconds by);
    // Timers that are still running.
    std::size_t activeCount() const;

    struct Timer;

private:
    ManualClock& clock_;
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Timer>>> timers_;
    std::uint64_t nextId_ = 0;
};

}  // namespace zelvo::testing
