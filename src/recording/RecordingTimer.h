#pragma once
// The recorded time of a take, pauses left out, and the pause state every capture source reads.
// One clock serves both the shown time and the pause lengths, so the shown time, the event times
// and the files agree even when the wall clock is set meanwhile.
// Thread: main thread.

#include "capture/AtomicPauseFlag.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zelvo {

class RecordingTimer {
public:
    static constexpr std::chrono::milliseconds kTickInterval{100};

    // `onChange` runs after the elapsed time or the pause state changed.
    RecordingTimer(AtomicPauseFlag& pauseFlag, const Clock& clock, TimerSource& timers,
                   std::function<void()> onChange = {});

    double elapsedTime() const { return elapsedTime_; }
    bool isPaused() const { return isPaused_; }
    bool isRunning() const { return ticker_ != nullptr; }

    // A new take: the time starts from zero at `at` (now unless given), which becomes the take's
    // start on the pause flag; earlier pauses are cleared.
    void start();
    void start(const MediaTime& at);
    // False, with no effect, when already paused (or resumed).
    bool pause();
    bool resume();
    // Ends the take and returns its recorded length, exact to this moment rather than to the last
    // tick; the moment becomes the take's stop on the pause flag.
    double stop();
    // Forgets the take: the time reads zero and no pause is open.
    void discard();

private:
    double recordedNow() const;
    void tick();
    void changed() const {
        if (onChange_) onChange_();
    }

    AtomicPauseFlag& pauseFlag_;
    const Clock& clock_;
    TimerSource& timers_;
    std::function<void()> onChange_;
    std::unique_ptr<TimerHandle> ticker_;
    double elapsedTime_ = 0;
    double elapsedBeforePause_ = 0;
    std::optional<MediaTime> runStart_;
    bool isPaused_ = false;
};

}  // namespace zelvo
