#include "platform/core/testing/ManualTimerSource.h"

#include <algorithm>

namespace zelvo::testing {

struct ManualTimerSource::Timer {
    std::chrono::nanoseconds interval;
    std::chrono::nanoseconds deadline;
    TimerRepeat repeat;
    std::shared_ptr<std::function<void()>> callback;
};

namespace {

using TimerMap = std::map<std::uint64_t, std::shared_ptr<ManualTimerSource::Timer>>;

class ManualTimerHandle final : public TimerHandle {
public:
    ManualTimerHandle(std::weak_ptr<TimerMap> timers, std::uint64_t id)
        : timers_(std::move(timers)), id_(id) {}
    ~ManualTimerHandle() override {
        if (const std::shared_ptr<TimerMap> timers = timers_.lock()) timers->erase(id_);
    }

private:
    std::weak_ptr<TimerMap> timers_;
    std::uint64_t id_;
};

}  // namespace

ManualTimerSource::ManualTimerSource(ManualClock& clock)
    : clock_(clock), timers_(std::make_shared<TimerMap>()) {}

ManualTimerSource::~ManualTimerSource() = default;

std::unique_ptr<TimerHandle> ManualTimerSource::start(std::chrono::nanoseconds interval, TimerRepeat repeat,
                                                      std::function<void()> callback) {
    interval = std::max(interval, std::chrono::nanoseconds::zero());
    const std::uint64_t id = nextId_++;
    (*timers_)[id] =
        std::make_shared<Timer>(Timer{interval, clock_.elapsed() + interval, repeat,
                                      std::make_shared<std::function<void()>>(std::move(callback))});
    return std::make_unique<ManualTimerHandle>(timers_, id);
}

void ManualTimerSource::advance(std::chrono::nanoseconds by) {
    const std::chrono::nanoseconds end = clock_.elapsed() + std::max(by, std::chrono::nanoseconds::zero());
    for (;;) {
        // Earliest deadline, then earliest start (ids grow with each start).
        auto due = timers_->end();
        for (auto it = timers_->begin(); it != timers_->end(); ++it) {
            if (it->second->deadline <= end &&
                (due == timers_->end() || it->second->deadline < due->second->deadline))
                due = it;
        }
        if (due == timers_->end()) break;
        const std::shared_ptr<Timer> timer = due->second;
        clock_.set(timer->deadline);
        if (timer->repeat == TimerRepeat::once) {
            timers_->erase(due);
        } else {
            // A zero interval would fire forever within one advance; it fires once per advance.
            timer->deadline += timer->interval > std::chrono::nanoseconds::zero()
                                   ? timer->interval
                                   : end - timer->deadline + std::chrono::nanoseconds(1);
        }
        const std::shared_ptr<std::function<void()>> callback = timer->callback;
        (*callback)();
    }
    clock_.set(end);
}

std::size_t ManualTimerSource::activeCount() const { return timers_->size(); }

}  // namespace zelvo::testing
