#include "platform/capture/FrameTicker.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(FrameSlotStepTest, LateWakeUpsKeepTheGridAndCountOnlyTheSlotsPassedOver) {
    constexpr nanoseconds interval = 16'666'667ns;  // 60 fps
    struct Case {
        const char* what;
        nanoseconds due, now;
        std::int64_t skipped;
        nanoseconds callDue;
    };
    const Case cases[] = {
        {"on time", 100ms, 100ms, 0, 100ms},
        {"woken early", 100ms, 99ms, 0, 100ms},
        {"late by part of a slot: the slot is called, the grid stays", 100ms, 110ms, 0, 100ms},
        {"late by just under one slot", 100ms, 100ms + interval - 1ns, 0, 100ms},
        {"late by exactly one slot: it is passed over", 100ms, 100ms + interval, 1, 100ms + interval},
        {"late by two and a half slots", 0ns, interval * 5 / 2, 2, interval * 2},
        {"a call that ran a whole second", 0ns, 1s, 59, interval * 59},
    };
    for (const Case& c : cases) {
        const FrameSlotStep step = frameSlotStep(c.due, c.now, interval);
        EXPECT_EQ(step.skipped, c.skipped) << c.what;
        EXPECT_EQ(step.due, c.callDue) << c.what;
        // Never negative, and the slot called for is never one still to come.
        EXPECT_GE(step.skipped, 0) << c.what;
        EXPECT_LE(step.due, std::max(c.now, c.due)) << c.what;
    }
}

TEST(FrameSlotStepTest, SlotsCalledPlusSlotsSkippedAreTheSlotsThatCame) {
    // A run whose calls take 1.3 slots each: every slot up to the end is either called or counted.
    constexpr nanoseconds interval = 10ms;
    nanoseconds due{0};
    nanoseconds now{0};
    std::int64_t calls = 0;
    std::int64_t skipped = 0;
    while (now < 1s) {
        now = std::max(now, due);
        const FrameSlotStep step = frameSlotStep(due, now, interval);
        skipped += step.skipped;
        ++calls;
        due = step.due + interval;
        now += 13ms;
    }
    // Slots 0 .. (due - interval) have come: the last called one and all before it.
    EXPECT_EQ(calls + skipped, due / interval);
    EXPECT_GT(skipped, 0);
}

}  // namespace
}  // namespace zelvo
