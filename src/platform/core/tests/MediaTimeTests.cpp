#include "platform/core/MediaTime.h"
#include "platform/core/MediaTimeAV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelvo {
namespace {

TEST(MediaTime, FromSecondsRoundsToNearest) {
    struct Case {
        double seconds;
        std::int32_t timescale;
        std::int64_t value;
    } const cases[] = {
        {1.0, 600, 600},         {0.0016, 600, 1}, {0.0008, 600, 0}, {-0.0016, 600, -1},
        {1.0 / 30, 30000, 1000}, {2.5, 1, 3},      {-2.5, 1, -3},    {1001.0 / 30000, 30000, 1001},
    };
    for (const Case& c : cases) {
        const MediaTime t = MediaTime::fromSeconds(c.seconds, c.timescale);
        EXPECT_TRUE(t.isNumeric());
        EXPECT_EQ(t.value(), c.value) << c.seconds << " at " << c.timescale;
        EXPECT_EQ(t.timescale(), c.timescale);
    }
}

TEST(MediaTime, NonFiniteSecondsAndBadTimescales) {
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 600).isValid());
    EXPECT_EQ(MediaTime::fromSeconds(INFINITY, 600).kind(), MediaTime::Kind::PositiveInfinity);
    EXPECT_EQ(MediaTime::fromSeconds(-INFINITY, 600).kind(), MediaTime::Kind::NegativeInfinity);
    EXPECT_FALSE(MediaTime::fromSeconds(1, 0).isValid());
    EXPECT_FALSE(MediaTime(5, -1).isValid());
    EXPECT_EQ(MediaTime::fromSeconds(1e30, 600).kind(), MediaTime::Kind::PositiveInfinity);
}

TEST(MediaTime, ArithmeticAcrossTimescalesIsExact) {
    const MediaTime a(1, 3);    // 1/3 s
    const MediaTime b(1, 600);  // 1/600 s
    const MediaTime sum = a + b;
    EXPECT_EQ(sum.timescale(), 600);
    EXPECT_EQ(sum.value(), 201);
    EXPECT_EQ(MediaTime(1001, 30000) + MediaTime(1001, 30000), MediaTime(2002, 30000));
    EXPECT_EQ((MediaTime(3, 2) - MediaTime(1, 2)).seconds(), 1.0);
    EXPECT_EQ(MediaTime(600, 600).multipliedBy(0.5), MediaTime(300, 600));
    EXPECT_EQ(MediaTime(1001, 30000).multipliedBy(3, 2), MediaTime(1502, 30000));
}

TEST(MediaTime, SpecialValuesPropagate) {
    const MediaTime inf = MediaTime::positiveInfinity();
    EXPECT_EQ((inf + MediaTime(1, 1)).kind(), MediaTime::Kind::PositiveInfinity);
    EXPECT_FALSE((inf + MediaTime::negativeInfinity()).isValid());
    EXPECT_FALSE((MediaTime::invalid() + MediaTime(1, 1)).isValid());
    EXPECT_EQ((-inf).kind(), MediaTime::Kind::NegativeInfinity);
    const MediaTime big(std::numeric_limits<std::int64_t>::max() - 1, 1);
    EXPECT_EQ((big + MediaTime(5, 1)).kind(), MediaTime::Kind::PositiveInfinity);
}

TEST(MediaTime, OrderingIsTotalAndTimescaleFree) {
    EXPECT_EQ(MediaTime(1, 2), MediaTime(300, 600));
    EXPECT_LT(MediaTime(1, 3), MediaTime(201, 600));
    EXPECT_LT(MediaTime::negativeInfinity(), MediaTime(-1'000'000, 1));
    EXPECT_LT(MediaTime(1'000'000, 1), MediaTime::positiveInfinity());
    EXPECT_LT(MediaTime::positiveInfinity(), MediaTime::indefinite());
    EXPECT_LT(MediaTime::indefinite(), MediaTime::invalid());
    EXPECT_EQ(MediaTime::invalid(), MediaTime::invalid());
    EXPECT_EQ(min(MediaTime(2, 1), MediaTime(1, 1)), MediaTime(1, 1));
}

TEST(MediaTimeRange, ContainmentIntersectionAndUnion) {
    const auto r = MediaTimeRange{MediaTime(1, 1), MediaTime(2, 1)};
    EXPECT_EQ(r.end(), MediaTime(3, 1));
    EXPECT_TRUE(r.contains(MediaTime(1, 1)));
    EXPECT_FALSE(r.contains(MediaTime(3, 1)));  // half-open
    const auto other = MediaTimeRange{MediaTime(2, 1), MediaTime(5, 1)};
    EXPECT_EQ(r.intersection(other), (MediaTimeRange{MediaTime(2, 1), MediaTime(1, 1)}));
    EXPECT_EQ(r.unionWith(other), MediaTimeRange::fromStartEnd(MediaTime(1, 1), MediaTime(7, 1)));
    const auto apart = MediaTimeRange{MediaTime(10, 1), MediaTime(1, 1)};
    EXPECT_TRUE(r.intersection(apart).isEmpty());
    EXPECT_FALSE((MediaTimeRange{MediaTime(1, 1), MediaTime(-1, 1)}).isValid());
}

TEST(MediaTimeAV, ConvertsToAndFromFFmpegStamps) {
    EXPECT_EQ(av_cmp_q(toAVRational(MediaTime(1001, 30000)), AVRational{1001, 30000}), 0);
    EXPECT_EQ(av_cmp_q(toAVRational(MediaTime(300, 600)), AVRational{1, 2}), 0);
    EXPECT_EQ(toAVTimestamp(MediaTime(1, 2), AVRational{1, 90000}), 45000);
    EXPECT_EQ(fromAVTimestamp(45000, AVRational{1, 90000}), MediaTime(1, 2));
    EXPECT_EQ(fromAVTimestamp(3, AVRational{1001, 30000}), MediaTime(3003, 30000));
    EXPECT_FALSE(fromAVTimestamp(AV_NOPTS_VALUE, AVRational{1, 1000}).isValid());
    EXPECT_EQ(toAVTimestamp(MediaTime::invalid(), AVRational{1, 1000}), AV_NOPTS_VALUE);
}

}  // namespace
}  // namespace zelvo
