#pragma once
// How long the main thread stopped answering: a 1 ms timer notes the longest gap between its ticks
// beyond its interval, and when that gap ended. Bench-only.

#include <QElapsedTimer>
#include <QTimer>

namespace zelvo::bench {

class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 tick = clock_.nsecsElapsed();
            const double late = (tick - lastTick_) / 1e6 - 1;
            if (late > worstMs_) {
                worstMs_ = late;
                worstAt_ = tick / 1e9;
            }
            lastTick_ = tick;
        });
    }
    void start() {
        clock_.start();
        lastTick_ = 0;
        worstMs_ = worstAt_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double seconds() const { return clock_.nsecsElapsed() / 1e9; }
    double worstStallMs() const { return worstMs_; }
    double worstStallAt() const { return worstAt_; }  // seconds after start()

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastTick_ = 0;
    double worstMs_ = 0;
    double worstAt_ = 0;
};

}  // namespace zelvo::bench
