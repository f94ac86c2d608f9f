#include "model/TouchGesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelvo {
namespace {

using K = TouchGestureKind;
using D = TouchDirection;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectNear(Point got, Point want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

std::vector<std::vector<TouchPathPoint>> paths(const std::vector<TouchFinger>& fingers) {
    std::vector<std::vector<TouchPathPoint>> out;
    for (const TouchFinger& f : fingers) out.push_back(f.path);
    return out;
}

TEST(TouchGestureModel, FingerCountsStayInsideEachKindsBounds) {
    const struct {
        K kind;
        int requested, expected;
    } cases[] = {
        {K::drag, 3, 1},   {K::pinch, 1, 2},     {K::rotate, 5, 2},  {K::tap, 9, 5},   {K::spread, 9, 5},
        {K::swipe, 0, 1},  {K::doubleTap, 3, 3}, {K::longPress, -4, 1}, {K::spread, 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clampedFingerCount(c.kind, c.requested), c.expected) << int(c.kind) << " " << c.requested;
        const auto fingers = TouchGesture::makeFingers(c.kind, {0.5, 0.5}, c.requested, D::up, 0.8);
        EXPECT_EQ(static_cast<int>(fingers.size()), c.kind == K::rotate ? 2 : c.expected) << int(c.kind);
    }
}

TEST(TouchGestureModel, SynthesisedPathsSitWhereEachKindPutsThem) {
    const struct {
        const char* what;
        K kind;
        int fingers;
        D direction;
        std::vector<std::pair<Point, Point>> ends;  // per finger: first and last point
    } cases[] = {
        {"two-finger tap", K::tap, 2, D::up, {{{0.47, 0.5}, {0.47, 0.5}}, {{0.53, 0.5}, {0.53, 0.5}}}},
        {"three-finger hold",
         K::longPress,
         3,
         D::up,
         {{{0.44, 0.5}, {0.44, 0.5}}, {{0.5, 0.5}, {0.5, 0.5}}, {{0.56, 0.5}, {0.56, 0.5}}}},
        {"swipe up", K::swipe, 1, D::up, {{{0.5, 0.6}, {0.5, 0.4}}}},
        {"swipe left", K::swipe, 1, D::left, {{{0.6, 0.5}, {0.4, 0.5}}}},
        {"three-finger swipe right",
         K::swipe,
         3,
         D::right,
         {{{0.4, 0.44}, {0.6, 0.44}}, {{0.4, 0.5}, {0.6, 0.5}}, {{0.4, 0.56}, {0.6, 0.56}}}},
        {"drag ignores its direction", K::drag, 1, D::down, {{{0.38, 0.5}, {0.62, 0.5}}}},
        {"two-finger pinch",
         K::pinch,
         2,
         D::up,
         {{{0.5 + 0.14 / std::sqrt(2), 0.5 + 0.14 / std::sqrt(2)}, {0.5 + 0.03 / std::sqrt(2), 0.5 + 0.03 / std::sqrt(2)}},
          {{0.5 - 0.14 / std::sqrt(2), 0.5 - 0.14 / std::sqrt(2)},
           {0.5 - 0.03 / std::sqrt(2), 0.5 - 0.03 / std::sqrt(2)}}}},
        {"rotate turns a quarter clockwise", K::rotate, 2, D::up, {{{0.6, 0.5}, {0.5, 0.6}}, {{0.4, 0.5}, {0.5, 0.4}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fingers = TouchGesture::makeFingers(c.kind, {0.5, 0.5}, c.fingers, c.direction, 0.8);
        ASSERT_EQ(fingers.size(), c.ends.size());
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            expectNear(fingers[i].path.front().position, c.ends[i].first);
            expectNear(fingers[i].path.back().position, c.ends[i].second);
        }
    }
    // The pinch's fingers from the centre at 0.8 of the way, to three places.
    const auto pinch = TouchGesture::makeFingers(K::pinch, {0.5, 0.5}, 2, D::up, 0.8);
    expectNear(pinch[0].path.front().position, {0.599, 0.599}, 1e-3);
    expectNear(pinch[1].path.back().position, {0.479, 0.479}, 1e-3);
    const auto spread = TouchGesture::makeFingers(K::spread, {0.5, 0.5}, 3, D::up, 0.8);
    expectNear(spread[0].path.front().position, {0.5, 0.47});
}

TEST(TouchGestureModel, EveryPathRunsFromZeroToTheDurationAroundItsCentre) {
    const Point centre{0.3, 0.7};
    for (K kind : kTouchGestureKinds) {
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(std::string(touchKindInfo(kind).title) + " " + std::to_string(n));
            const auto fingers = TouchGesture::makeFingers(kind, centre, n, D::right, 1.5);
            const bool moving = kind != K::tap && kind != K::doubleTap && kind != K::longPress;
            const std::size_t samples = kind == K::rotate ? 28 : moving ? 24 : 1;
            for (const TouchFinger& f : fingers) {
                ASSERT_EQ(f.path.size(), samples);
                EXPECT_EQ(f.path.front().time, 0);
                if (moving) {
                    EXPECT_DOUBLE_EQ(f.path.back().time, 1.5);
                }
                for (std::size_t i = 1; i < f.path.size(); ++i) EXPECT_LT(f.path[i - 1].time, f.path[i].time);
            }
            TouchGesture g;
            g.fingers = fingers;
            expectNear(g.center(), centre);
            if (fingers.size() > 1) {
                EXPECT_NE(fingers[0].id, fingers[1].id);
            }
        }
    }
}

TEST(TouchGestureModel, EasingIsSymmetricAndSamplesAreEvenInTime) {
    const struct {
        double s, e;
    } cases[] = {{0, 0}, {0.25, 0.125}, {0.5, 0.5}, {0.75, 0.875}, {1, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(touchEase(c.s), c.e) << c.s;
    for (int i = 0; i <= 23; ++i) EXPECT_NEAR(touchEase(i / 23.0) + touchEase(1 - i / 23.0), 1, 1e-12);
    // A drag's samples: time is the even step, the position the eased one.
    const auto drag = TouchGesture::makeFingers(K::drag, {0.5, 0.5}, 1, D::up, 2.3);
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(drag[0].path[i].time, 2.3 * i / 23, 1e-12);
        EXPECT_NEAR(drag[0].path[i].position.x, 0.38 + 0.24 * touchEase(i / 23.0), 1e-12);
    }
}

TEST(TouchGestureModel, ConvertingKeepsTheCentreAndDirection) {
    TouchGesture swipe = TouchGesture::made(K::swipe, 4);
    swipe.direction = D::left;
    swipe.retime(1.5);
    swipe.move({0.2, 0.3});
    const struct {
        K to;
        double duration;
        int fingers;
        std::size_t points;
    } cases[] = {{K::tap, 0.4, 1, 1}, {K::pinch, 1.5, 2, 24}, {K::rotate, 1.5, 2, 28}, {K::longPress, 1.5, 1, 1}};
    for (const auto& c : cases) {
        TouchGesture g = swipe;
        g.convert(c.to);
        EXPECT_EQ(g.kind, c.to);
        EXPECT_DOUBLE_EQ(g.duration, c.duration);
        EXPECT_EQ(g.fingerCount, c.fingers);
        ASSERT_EQ(g.fingers.size(), std::size_t(c.fingers));
        EXPECT_EQ(g.fingers[0].path.size(), c.points);
        expectNear(g.center(), {0.2, 0.3});
        EXPECT_EQ(g.id, swipe.id);
        EXPECT_EQ(g.startTime, 4);
        EXPECT_EQ(g.direction, D::left);
        // Back to a swipe it swipes the same way.
        g.convert(K::swipe);
        EXPECT_LT(g.fingers[0].path.back().position.x, g.fingers[0].path.front().position.x);
    }
    TouchGesture same = swipe;
    same.convert(K::swipe);
    EXPECT_EQ(same, swipe);
}

TEST(TouchGestureModel, RetimingStretchesPathsOrFloorsTheDuration) {
    const struct {
        const char* what;
        double from, to, duration, lastTime;
    } cases[] = {
        {"doubles", 0.8, 1.6, 1.6, 1.6},       {"halves", 0.8, 0.4, 0.4, 0.4},
        {"to zero", 0.8, 0, 0.05, 0.8},        {"negative", 0.8, -1, 0.05, 0.8},
        {"not a number", 0.8, kNaN, 0.05, 0.8}, {"from zero", 0, 1.2, 1.2, 0},
        {"from zero to NaN", 0, kNaN, 0.05, 0}, {"tiny", 0, 0.01, 0.05, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TouchGesture g;
        g.kind = K::swipe;
        g.duration = c.from;
        g.fingers = TouchGesture::makeFingers(K::swipe, {0.5, 0.5}, 1, D::up, c.from > 0 ? c.from : 0.8);
        if (c.from <= 0)
            for (auto& p : g.fingers[0].path) p.time = 0;
        g.retime(c.to);
        EXPECT_DOUBLE_EQ(g.duration, c.duration);
        EXPECT_NEAR(g.fingers[0].path.back().time, c.lastTime, 1e-12);
    }
}

TEST(TouchGestureModel, RetimingWithinTheTimelineStopsAtItsEnd) {
    const struct {
        double start, wanted, timeline, duration;
    } cases[] = {{9, 3, 10, 1}, {2, 3, 10, 3}, {9.95, 3, 10, 0.2}, {12, 1, 10, 0.2}, {5, kNaN, 10, 0.05}};
    for (const auto& c : cases) {
        TouchGesture g = TouchGesture::made(K::drag, c.start);
        g.retimeWithin(c.wanted, c.timeline);
        EXPECT_DOUBLE_EQ(g.duration, c.duration) << c.start << " " << c.wanted;
    }
}

TEST(TouchGestureModel, NewGesturesStartInsideTheTimeline) {
    // Started early enough that the whole gesture fits before the end.
    const struct {
        K kind;
        double playhead, timeline, start;
    } within[] = {{K::tap, 12.5, 60, 12.5}, {K::tap, 10, 10, 9.6},   {K::longPress, 59.5, 60, 58.8},
                  {K::drag, 0.5, 0.5, 0},   {K::swipe, -1, 10, 0},   {K::pinch, 3, 0, 0}};
    for (const auto& c : within)
        EXPECT_NEAR(TouchGesture::madeWithin(c.kind, c.playhead, c.timeline).startTime, c.start, 1e-12)
            << c.playhead << " " << c.timeline;
    const struct {
        K kind;
        double duration;
        int fingers;
    } kinds[] = {{K::tap, 0.4, 1},   {K::doubleTap, 0.5, 1}, {K::longPress, 1.2, 1}, {K::drag, 0.8, 1},
                 {K::swipe, 0.8, 1}, {K::pinch, 0.8, 2},     {K::spread, 0.8, 2},    {K::rotate, 0.8, 2}};
    for (const auto& c : kinds) {
        const TouchGesture g = TouchGesture::made(c.kind, 12.5);
        EXPECT_EQ(g.startTime, 12.5);
        EXPECT_DOUBLE_EQ(g.duration, c.duration);
        EXPECT_EQ(g.fingerCount, c.fingers);
        EXPECT_EQ(g.direction, D::up);
        expectNear(g.center(), {0.5, 0.5});
        EXPECT_EQ(paths(g.fingers), paths(TouchGesture::makeFingers(c.kind, {0.5, 0.5}, c.fingers, D::up, c.duration)));
    }
}

TEST(TouchGestureModel, RebuildingClampsTheCountAndKeepsTheCentre) {
    TouchGesture g = TouchGesture::made(K::tap, 0);
    g.move({0.7, 0.2});
    g.fingerCount = 7;
    g.rebuildFingers();
    EXPECT_EQ(g.fingerCount, 5);
    EXPECT_EQ(g.fingers.size(), 5u);
    expectNear(g.center(), {0.7, 0.2});
    g.convert(K::spread);
    g.fingerCount = 1;
    g.rebuildFingers();
    EXPECT_EQ(g.fingerCount, 2);
}

TEST(TouchGestureModel, MovingWithoutPointsChangesNothing) {
    TouchGesture empty;
    empty.fingers.resize(2);
    const TouchGesture before = empty;
    empty.move({0.9, 0.9});
    EXPECT_EQ(empty, before);
    expectNear(empty.center(), {0.5, 0.5});
}

TEST(TouchGestureModel, DetailAndTimingLabels) {
    const struct {
        K kind;
        D direction;
        int fingers;
        const char* label;
    } cases[] = {
        {K::doubleTap, D::up, 1, "Double tap"},
        {K::longPress, D::up, 2, "Press & hold · 2 fingers"},
        {K::pinch, D::up, 2, "Pinch · 2 fingers"},
        {K::swipe, D::up, 1, "Swipe up"},
        {K::swipe, D::left, 3, "Swipe left · 3 fingers"},
        {K::rotate, D::down, 2, "Rotate · 2 fingers"},
    };
    for (const auto& c : cases) {
        TouchGesture g;
        g.kind = c.kind;
        g.direction = c.direction;
        g.fingerCount = c.fingers;
        EXPECT_EQ(g.detailLabel(), c.label);
    }
    TouchGesture tap = TouchGesture::made(K::tap, 5);
    EXPECT_EQ(tap.timingLabel(), "0:05.0 · 0.4s");
    tap.startTime = 65.3;
    tap.duration = 0.8;
    EXPECT_EQ(tap.timingLabel(), "1:05.3 · 0.8s");
}

TEST(TouchGestureModel, TimesRoundToTenthsBeforeTheMinutesAreSplit) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00.0"},         {5, "0:05.0"},      {65.3, "1:05.3"},     {600, "10:00.0"}, {59.97, "1:00.0"},
        {59.94, "0:59.9"},     {119.96, "2:00.0"}, {0.04, "0:00.0"},     {3599.99, "60:00.0"},
        {kNaN, "0:00.0"},      {std::numeric_limits<double>::infinity(), "0:00.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTouchTime(c.seconds), c.text) << c.seconds;
}

TEST(TouchGestureModel, ReadingKeepsAtMostTheCappedFingersAndPoints) {
    TouchGesture big = TouchGesture::made(K::swipe, 1);
    big.fingers.resize(kMaxTouchFingers + 5, big.fingers[0]);
    big.fingers[0].path.resize(kMaxTouchPathPoints + 40, big.fingers[0].path.back());
    big.fingerCount = 3;
    Json json;
    encode(json, big);
    TouchGesture read;
    decode(json, read);
    EXPECT_EQ(read.fingers.size(), kMaxTouchFingers);
    EXPECT_EQ(read.fingers[0].path.size(), kMaxTouchPathPoints);
    EXPECT_EQ(read.fingers[1].path, big.fingers[1].path);
    EXPECT_EQ(read.fingerCount, 3);
    // Within the caps a gesture reads back exactly.
    TouchGesture pinch = TouchGesture::made(K::pinch, 2);
    encode(json, pinch);
    decode(json, read);
    EXPECT_EQ(read, pinch);
}

}  // namespace
}  // namespace zelvo
