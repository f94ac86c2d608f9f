#pragma once
// Timers behind an interface, so that countdowns, polling and pumps can be driven by a manual
// timer source in tests. A timer runs until its handle is dropped.

#include <chrono>
#include <functional>
#include <memory>

namespace zelvo {

enum class TimerRepeat { once, repeating };

// Dropping the handle cancels the timer; that is also safe from inside the timer's own callback.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

class TimerSource {
public:
    virtual ~TimerSource() = default;
    // A repeating timer fires every `interval`; a negative interval counts as zero.
    virtual std::unique_ptr<TimerHandle> start(std::chrono::nanoseconds interval, TimerRepeat repeat,
                                               std::function<void()> callback) = 0;
};

// QTimer-backed (precise timers, millisecond resolution; repeating timers keep to their schedule
// on average, skipping ticks missed while the loop was busy). Thread: a timer fires on the thread that
// started it, which must run a Qt event loop (normally the main thread); drop its handle there too.
class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<TimerHandle> start(std::chrono::nanoseconds interval, TimerRepeat repeat,
                                       std::function<void()> callback) override;
    // The one shared instance, for code that is not handed a timer source.
    static QtTimerSource& shared();
};

}  // namespace zelvo
