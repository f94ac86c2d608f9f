#include "platform/core/Clock.h"

#include "platform/core/testing/ManualClock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>

namespace zelvo {
namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST(HostClock, ReadsTheMonotonicClockInNanoseconds) {
    const double before = monotonicSeconds();
    const MediaTime now = HostClock::shared().now();
    const double seconds = hostTimeSeconds();
    const double after = monotonicSeconds();
    EXPECT_EQ(now.timescale(), 1'000'000'000);
    EXPECT_TRUE(now.isNumeric());
    EXPECT_LE(before, now.seconds() + 1e-9);
    EXPECT_LE(now.seconds(), seconds);
    EXPECT_LE(seconds, after + 1e-9);

    MediaTime previous = hostTime();
    for (int i = 0; i < 1000; ++i) {
        const MediaTime next = hostTime();
        EXPECT_LE(previous, next);
        previous = next;
    }
}

TEST(ManualClock, MovesOnlyWhenTold) {
    using namespace std::chrono_literals;
    testing::ManualClock clock(2.5);
    const Clock& asClock = clock;
    EXPECT_EQ(asClock.now(), MediaTime(2'500'000'000, 1'000'000'000));
    EXPECT_EQ(asClock.now(), asClock.now());
    clock.advance(250ms);
    EXPECT_DOUBLE_EQ(asClock.nowSeconds(), 2.75);
    clock.set(1ns);
    EXPECT_EQ(asClock.now().value(), 1);
    EXPECT_EQ(clock.elapsed(), 1ns);
}

}  // namespace
}  // namespace zelvo
