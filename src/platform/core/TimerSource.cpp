#include "platform/core/TimerSource.h"

#include "platform/core/Log.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <exception>

namespace zelvo {
namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::nanoseconds interval, TimerRepeat repeat, std::function<void()> callback)
        : callback_(std::make_shared<std::function<void()>>(std::move(callback))) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(interval, {}));
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(repeat == TimerRepeat::once);
        timer_->setInterval(ms);
        QObject::connect(timer_, &QTimer::timeout, [this] { fire(); });
        timer_->start();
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
    void fire() {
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
