#include "platform/core/TimerSource.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <exception>

namespace zelvo {
namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::nanoseconds interval, TimerRepeat repeat, std::function<void()> callback)
        : interval_(std::max(interval, std::chrono::nanoseconds::zero())),
          repeat_(repeat),
          next_(now() + interval_),
          callback_(std::make_shared<std::function<void()>>(std::move(callback))) {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, [this] { fire(); });
        arm();
    }

    ~QtTimerHandle() override {
        timer_->stop();
        timer_->disconnect();
        // Deleting a QTimer inside its own timeout is left to the event loop.
        if (firing_ != nullptr) {
            *firing_ = false;
            timer_->deleteLater();
        } else {
            delete timer_;
        }
    }

private:
    static std::chrono::nanoseconds now() { return std::chrono::nanoseconds(hostTime().value()); }

    // QTimer counts whole milliseconds. A repeating timer is re-armed against its own schedule
    // (start + n * interval) rather than the moment it fired, so a 1/60 s timer fires 60 times a
    // second on average; ticks missed while the loop was busy are skipped, not run in a burst.
    void arm() {
        const auto delay = std::max(next_ - now(), std::chrono::nanoseconds::zero());
        timer_->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
    }

    void fire() {
        if (repeat_ == TimerRepeat::repeating) {
            const std::chrono::nanoseconds current = now();
            if (interval_ == std::chrono::nanoseconds::zero()) {
                next_ = current;
            } else {
                next_ += interval_;
                if (next_ <= current) next_ += ((current - next_) / interval_ + 1) * interval_;
            }
            arm();
        }
        // The callback and this handle may be destroyed by the callback itself.
        const std::shared_ptr<std::function<void()>> callback = callback_;
        bool alive = true;
        firing_ = &alive;
        try {
            (*callback)();
        } catch (const std::exception& e) {
            log("[Timer] callback failed: ", e.what());
        } catch (...) {
            log("[Timer] callback failed with an unknown exception");
        }
        if (alive) firing_ = nullptr;
    }

    std::chrono::nanoseconds interval_;
    TimerRepeat repeat_;
    std::chrono::nanoseconds next_;
    QTimer* timer_ = new QTimer;
    std::shared_ptr<std::function<void()>> callback_;
    bool* firing_ = nullptr;
};

}  // namespace

std::unique_ptr<TimerHandle> QtTimerSource::start(std::chrono::nanoseconds interval, TimerRepeat repeat,
                                                  std::function<void()> callback) {
    return std::make_unique<QtTimerHandle>(interval, repeat, std::move(callback));
}

QtTimerSource& QtTimerSource::shared() {
    static QtTimerSource source;
    return source;
}

}  // namespace zelvo
