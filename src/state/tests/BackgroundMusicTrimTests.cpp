#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/BackgroundMusicTrim.h"

namespace zelvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BackgroundMusicTrim, HandlesSitAtTheTrimsFractions) {
    struct Case {
        BackgroundMusicTrim trim;
        double end, s, e;
    };
    const Case cases[] = {
        {{0, 0, 120}, 120, 0, 1},     // no end trim: to the track's end
        {{30, 60, 120}, 60, 0.25, 0.5},
        {{0, 0, 0}, 0, 0, 1},         // no player
        {{5, 40, 0}, 40, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.trim.effectiveEnd(), c.end);
        EXPECT_EQ(c.trim.startFraction(), c.s);
        EXPECT_EQ(c.trim.endFraction(), c.e);
    }
}

TEST(BackgroundMusicTrim, DragsKeepTheHandlesApartAndInsideTheTrack) {
    enum Handle { start, end };
    struct Case {
        const char* what;
        Handle handle;
        double x, width, otherFraction, duration;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {"start past the end handle at 50 %", start, 80, 100, 0.5, 120, 0.49 * 120},
        {"start inside", start, 25, 100, 1, 120, 30},
        {"start past the left edge", start, -40, 100, 1, 120, 0},
        {"end left of a start at 30 %", end, 10, 100, 0.3, 120, 0.31 * 120},
        {"end past the right edge", end, 250, 100, 0, 120, 120},
        {"end at the right edge stores the duration", end, 100, 100, 0, 120, 120},
        {"no player: start", start, 50, 100, 1, 0, 0},
        {"no player: end", end, 50, 100, 0, 0, 0},
        {"not laid out: start", start, 10, 0, 1, 120, std::nullopt},
        {"not laid out: end", end, 10, 0, 0, 120, std::nullopt},
        {"negative width", end, 10, -5, 0, 120, std::nullopt},
        {"x not finite", start, kNaN, 100, 1, 120, std::nullopt},
        {"x infinite", end, kInf, 100, 0, 120, std::nullopt},
        {"duration not finite", start, 10, 100, 1, kInf, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto stored = c.handle == start
                                ? BackgroundMusicTrim::draggedStart(c.x, c.width, c.otherFraction, c.duration)
                                : BackgroundMusicTrim::draggedEnd(c.x, c.width, c.otherFraction, c.duration);
        ASSERT_EQ(stored.has_value(), c.stored.has_value()) << c.what;
        if (stored) {
            EXPECT_NEAR(*stored, *c.stored, 1e-9) << c.what;
        }
    }
}

TEST(BackgroundMusicTrim, TimesReadAsMinutesAndTruncatedSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00"},      {5, "0:05"},     {59.999, "0:59"}, {61, "1:01"},      {75.9, "1:15"},
        {3600, "60:00"},  {-5, "-0:05"},   {-0.4, "0:00"},   {-65.5, "-1:05"}, {kNaN, "0:00"},
        {kInf, "0:00"},   {-kInf, "0:00"}, {1e300, "16666666666666:40"},
    };
    for (const Case& c : cases) EXPECT_EQ(BackgroundMusicTrim::formatTime(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace zelvo
