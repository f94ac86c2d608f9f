#include "platform/input/ServerTimeMapping.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvo {
namespace {

MediaTime ms(double milliseconds) { return MediaTime::fromSeconds(milliseconds / 1000, HostClock::kTimescale); }

TEST(ServerTimeMapping, EventsKeepTheirStampsAndOrderAndNeverComeAfterTheirArrival) {
    struct Step {
        std::uint32_t stamp;  // server milliseconds
        double arrival;       // host milliseconds
        double expected;      // host milliseconds
    };
    const std::vector<Step> steps{
        {1000, 5000.4, 5000.4},    // the first sets the offset: 4000.4
        {1003, 5020, 5003.4},      // read late: its own time, 3 ms after the first
        {1005, 5004.9, 5004.9},    // read faster than any before: the offset shrinks to 3999.9
        {1010, 5011, 5009.9},
        {1010, 5012, 5009.900001},  // the same millisecond: just after the one before
        {1020, 5040, 5019.9},
        {1021, 5020.2, 5020.2},     // read fast: the offset shrinks, the order stays
        {1019, 5020.5, 5020.200001},  // stamped before it, read after: kept after it
        {4294967295u, 6000, 6000},  // the server's clock jumped on: start afresh
        {5, 6007, 6007},            // the 32-bit stamp wrapped: afresh again
        {8, 6030, 6010},
    };
    ServerTimeMapping mapping;
    MediaTime before = MediaTime::negativeInfinity();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.stamp);
        const MediaTime got = mapping.hostTime(step.stamp, ms(step.arrival));
        EXPECT_NEAR(got.seconds() * 1000, step.expected, 1e-5);
        EXPECT_LE(got, ms(step.arrival));
        EXPECT_GT(got, before);
        before = got;
    }
}

}  // namespace
}  // namespace zelvo
