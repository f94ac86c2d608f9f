#include "recording/RecordingTimer.h"

#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

struct Timer : ::testing::Test {
    testing::ManualClock clock{1000};
    testing::ManualTimerSource timers{clock};
    AtomicPauseFlag flag;
    int changes = 0;
    RecordingTimer timer{flag, clock, timers, [this] { ++changes; }};
};

TEST_F(Timer, PausedTimeIsLeftOutOfTheShownTimeTheFilesAndTheLength) {
    timer.start();
    timers.advance(5s);
    EXPECT_NEAR(timer.elapsedTime(), 5, 1e-9);
    EXPECT_TRUE(timer.pause());
    EXPECT_TRUE(flag.isPaused());
    timers.advance(10s);
    EXPECT_NEAR(timer.elapsedTime(), 5, 1e-9);  // stands still
    EXPECT_TRUE(timer.resume());
    EXPECT_NEAR(flag.totalPauseOffset().seconds(), 10, 1e-9);
    timers.advance(3050ms);
    EXPECT_NEAR(timer.elapsedTime(), 8.0, 1e-9);  // the last tick
    EXPECT_NEAR(timer.stop(), 8.05, 1e-9);        // the length is exact, not the last tick
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(Timer, RepeatedPausesAndResumesHaveNoEffect) {
    timer.start();
    EXPECT_FALSE(timer.resume());
    EXPECT_TRUE(timer.pause());
    EXPECT_FALSE(timer.pause());
    timers.advance(2s);
    EXPECT_TRUE(timer.resume());
    EXPECT_FALSE(timer.resume());
    EXPECT_NEAR(flag.totalPauseOffset().seconds(), 2, 1e-9);
}

TEST_F(Timer, ANewTakeStartsFromZeroAndDiscardForgetsEverything) {
    timer.start();
    timers.advance(4s);
    timer.stop();
    timer.start();
    EXPECT_EQ(timer.elapsedTime(), 0);  // not the previous take's length
    timer.pause();
    timer.discard();
    EXPECT_EQ(timer.elapsedTime(), 0);
    EXPECT_FALSE(timer.isPaused());
    EXPECT_FALSE(flag.isPaused());
    EXPECT_EQ(timers.activeCount(), 0u);
    EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace zelvo
