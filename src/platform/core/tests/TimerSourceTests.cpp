#include "platform/core/TimerSource.h"

#include "CoreTestApplication.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

class ManualTimers : public ::testing::Test {
protected:
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    TimerSource& source = timers;
};

TEST_F(ManualTimers, OneShotFiresOnceAtItsDeadline) {
    std::vector<double> firedAt;
    auto handle = source.start(500ms, TimerRepeat::once, [&] { firedAt.push_back(clock.nowSeconds()); });
    timers.advance(499ms);
    EXPECT_TRUE(firedAt.empty());
    timers.advance(1ms);
    timers.advance(10s);
    EXPECT_EQ(firedAt, (std::vector<double>{0.5}));
    EXPECT_DOUBLE_EQ(clock.nowSeconds(), 10.5);
    EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(ManualTimers, RepeatingFiresEveryIntervalUntilItsHandleIsDropped) {
    std::vector<double> firedAt;
    auto handle = source.start(300ms, TimerRepeat::repeating, [&] { firedAt.push_back(clock.nowSeconds()); });
    timers.advance(1s);
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_NEAR(firedAt[0], 0.3, 1e-12);
    EXPECT_NEAR(firedAt[2], 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(clock.nowSeconds(), 1.0);
    handle.reset();
    timers.advance(1s);
    EXPECT_EQ(firedAt.size(), 3u);
}

TEST_F(ManualTimers, FiresInDeadlineThenStartOrder) {
    std::vector<std::string> fired;
    auto late = source.start(20ms, TimerRepeat::once, [&] { fired.push_back("late"); });
    auto first = source.start(10ms, TimerRepeat::once, [&] { fired.push_back("first"); });
    auto second = source.start(10ms, TimerRepeat::once, [&] { fired.push_back("second"); });
    std::unique_ptr<TimerHandle> chained;
    auto starter = source.start(5ms, TimerRepeat::once, [&] {
        chained = source.start(1ms, TimerRepeat::once, [&] { fired.push_back("chained"); });
    });
    timers.advance(30ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"chained", "first", "second", "late"}));
}

TEST_F(ManualTimers, ACallbackMayDropItsOwnHandle) {
    int fires = 0;
    std::unique_ptr<TimerHandle> handle;
    handle = source.start(10ms, TimerRepeat::repeating, [&] {
        ++fires;
        handle.reset();
    });
    timers.advance(100ms);
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(ManualTimers, HandlesMayOutliveTheSource) {
    auto clockAlone = std::make_unique<testing::ManualClock>();
    auto source2 = std::make_unique<testing::ManualTimerSource>(*clockAlone);
    auto handle = source2->start(1ms, TimerRepeat::repeating, [] {});
    source2.reset();
    handle.reset();
}

// The QTimer-backed source, with zero intervals so that no test waits on real time.
TEST(QtTimerSource, FiresOnTheEventLoopAndStopsWhenDropped) {
    int once = 0;
    int repeats = 0;
    auto single = QtTimerSource::shared().start(0ms, TimerRepeat::once, [&] { ++once; });
    auto repeating = QtTimerSource::shared().start(0ms, TimerRepeat::repeating, [&] { ++repeats; });
    EXPECT_EQ(once + repeats, 0);
    ASSERT_TRUE(testing::processEventsUntil([&] { return repeats >= 3; }));
    EXPECT_EQ(once, 1);
    repeating.reset();
    const int stoppedAt = repeats;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(repeats, stoppedAt);
}

TEST(QtTimerSource, ACallbackMayDropItsOwnHandleOrThrow) {
    testing::LogCapture capture;
    int fires = 0;
    std::unique_ptr<TimerHandle> handle;
    handle = QtTimerSource::shared().start(0ms, TimerRepeat::repeating, [&] {
        ++fires;
        handle.reset();
    });
    auto thrower =
        QtTimerSource::shared().start(-5ms, TimerRepeat::once, [] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(testing::processEventsUntil([&] { return fires == 1 && capture.contains("boom"); }));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(capture.contains("[Timer] callback failed: boom"));
    // The timer that dropped itself is deleted by the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace zelvo
