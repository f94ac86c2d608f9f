#include "compositor/TouchOverlayRenderer.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TouchGesture gesture(TouchGestureKind kind, double start, double duration, std::vector<TouchPathPoint> path) {
    TouchGesture g;
    g.kind = kind;
    g.startTime = start;
    g.duration = duration;
    g.fingers.push_back({Uuid::random(), std::move(path)});
    return g;
}

unsigned alphaAt(const Image& image, int x, int y) { return image.pixelAt(x, y) >> 24; }

TEST(TouchOverlay, RippleFractionsPerKind) {
    using K = TouchGestureKind;
    const struct {
        K kind;
        double progress, after;
        std::vector<double> expected;
    } cases[] = {
        {K::tap, 0.25, 0, {0.25}},      {K::tap, 0, 0, {}},          {K::tap, 1, 0.1, {}},
        {K::doubleTap, 0.25, 0, {0.5}}, {K::doubleTap, 0.5, 0, {0}}, {K::doubleTap, 0.75, 0, {0.5}},
        {K::doubleTap, 1, 0, {}},       {K::drag, 1, 0.18, {0.5}},   {K::pinch, 0.5, 0, {}},
        {K::rotate, 1, 0.36, {}},
    };
    for (const auto& c : cases) {
        const auto got = TouchGesture::rippleFractions(c.kind, c.progress, c.after);
        ASSERT_EQ(got.size(), c.expected.size()) << int(c.kind) << " " << c.progress;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12);
    }
}

TEST(TouchOverlay, GestureTimingFadesAndDiscScale) {
    TouchVisualizationSettings settings;
    settings.color = {1, 1, 1, 0.8};
    settings.longPressGrowth = 0.5;
    settings.trailDuration = 0.4;
    const TouchGesture tap = gesture(TouchGestureKind::tap, 10, 0.4, {{0, {0.5, 0.5}}});
    const TouchGesture press = gesture(TouchGestureKind::longPress, 0, 2, {{0, {0.5, 0.5}}});
    EXPECT_FALSE(isTouchGestureActive(tap, 9.99));
    EXPECT_TRUE(isTouchGestureActive(tap, 10.0));
    EXPECT_TRUE(isTouchGestureActive(tap, 10.85));
    EXPECT_FALSE(isTouchGestureActive(tap, 10.86));
    const struct {
        const TouchGesture* g;
        double t, opacity, scale, trailWindow;
    } cases[] = {
        {&tap, 10.04, 0.4, 0.8, 0.4},    // half faded in, growing
        {&tap, 10.06, 0.6, 0.85, 0.4},   // 0.75 faded in
        {&tap, 10.2, 0.8, 1, 0.4},       // grown
        {&tap, 10.625, 0.4, 1, 0.2},     // fade-out halfway: alpha and trail halved
        {&press, 1.0, 0.8, 1.25, 0.4},   // growth halfway through
        {&press, 2.0, 0.8, 1.5, 0.4},    // full growth at the end
        {&press, 2.225, 0.4, 1.5, 0.2},  // and during the fade-out
    };
    for (const auto& c : cases) {
        const TouchGestureState s = touchGestureState(*c.g, settings, c.t);
        EXPECT_NEAR(s.opacity, c.opacity, 1e-9) << c.t;
        EXPECT_NEAR(s.discScale, c.scale, 1e-9) << c.t;
        EXPECT_NEAR(s.trailWindow, c.trailWindow, 1e-9) << c.t;
    }
    // A gesture without duration is complete at once.
    EXPECT_EQ(touchGestureState(gesture(TouchGestureKind::swipe, 1, 0, {}), settings, 1.2).progress, 1);
}

TEST(TouchOverlay, DiscRippleAndTrailAtTheirPlaces) {
    TouchVisualizationSettings settings;
    settings.color = {1, 0, 0, 1};
    settings.fillOpacity = 0.5;
    settings.size = 40;  // radius 20 px at 1080 lines
    settings.strokeWidth = 4;
    const Size frame{1920, 1080};
    const Rect area{100, 40, 1600, 1000};  // the screen layers' area
    // A tap halfway through: disc at the mapped point, ripple at 20 * (1 + 1.8 * 0.5) = 38 px.
    const std::vector taps{gesture(TouchGestureKind::tap, 1, 0.4, {{0, {0.5, 0.5}}})};
    const Image tap = renderTouchGestures(taps, settings, 1.2, area, frame);
    const int cx = 900, cy = 540;
    EXPECT_NEAR(alphaAt(tap, cx, cy), 128u, 2u);        // the fill
    EXPECT_GT(alphaAt(tap, cx + 20, cy), 200u);         // the disc's outline
    EXPECT_NEAR(alphaAt(tap, cx + 38, cy), 115u, 20u);  // ripple: 0.9 * (1 - 0.5) of the colour
    EXPECT_EQ(alphaAt(tap, cx + 29, cy), 0u);
    EXPECT_EQ(alphaAt(tap, cx + 60, cy), 0u);
    EXPECT_EQ(tap.pixelAt(cx, cy) & 0xffff, 0u);  // red only

    settings.showRipple = false;
    EXPECT_EQ(alphaAt(renderTouchGestures(taps, settings, 1.2, area, frame), cx + 38, cy), 0u);

    // A drag across the middle: a trail behind the finger, nothing ahead of it.
    const std::vector drags{gesture(TouchGestureKind::drag, 0, 1, {{0, {0.2, 0.5}}, {1, {0.8, 0.5}}})};
    const Image drag = renderTouchGestures(drags, settings, 0.5, area, frame);
    const int finger = 100 + 800;
    EXPECT_GT(alphaAt(drag, finger - 100, cy), 50u);
    EXPECT_EQ(alphaAt(drag, finger + 100, cy), 0u);
    settings.trailEnabled = false;
    EXPECT_EQ(alphaAt(renderTouchGestures(drags, settings, 0.5, area, frame), finger - 100, cy), 0u);
}

TEST(TouchOverlay, NothingWhenHiddenOrInactive) {
    TouchVisualizationSettings settings;
    const std::vector taps{gesture(TouchGestureKind::tap, 1, 0.4, {{0, {0.5, 0.5}}})};
    const Rect area{0, 0, 192, 108};
    EXPECT_FALSE(renderTouchGestures(taps, settings, 1.2, area, {192, 108}).isEmpty());
    EXPECT_TRUE(renderTouchGestures(taps, settings, 0.9, area, {192, 108}).isEmpty());
    EXPECT_TRUE(renderTouchGestures(taps, settings, 2, area, {192, 108}).isEmpty());
    EXPECT_TRUE(renderTouchGestures({}, settings, 1.2, area, {192, 108}).isEmpty());
    // The very first instant is fully transparent and is skipped.
    EXPECT_TRUE(renderTouchGestures(taps, settings, 1.0, area, {192, 108}).isEmpty());
    std::vector noFingers{taps[0]};
    noFingers[0].fingers.clear();
    EXPECT_TRUE(renderTouchGestures(noFingers, settings, 1.2, area, {192, 108}).isEmpty());
    settings.isVisible = false;
    EXPECT_TRUE(renderTouchGestures(taps, settings, 1.2, area, {192, 108}).isEmpty());
    // Sizes from a damaged project are drawn within the frame.
    settings.isVisible = true;
    settings.size = 1e300;
    settings.trailWidth = 1e300;
    EXPECT_EQ(renderTouchGestures(taps, settings, 1.2, area, {192, 108}).extent(), area);
}

// The compositor draws the gestures straight onto its frame: the same pixels as their overlay
// composed onto it, within the gestures' bounds, and nothing outside them, at a frame edge too.
TEST(TouchOverlay, DrawnStraightOntoTheFrameAsTheOverlayComposedOntoIt) {
    TouchVisualizationSettings settings;
    settings.color = {0.2, 0.6, 1, 0.9};
    std::vector<TouchGesture> gestures{gesture(TouchGestureKind::swipe, 0, 0.5, {{0, {0.1, 0.2}}, {0.5, {0.95, 0.4}}}),
                                       gesture(TouchGestureKind::doubleTap, 0.1, 0.4, {{0, {1.0, 1.0}}})};
    const Rect area{0, 0, 321, 181};
    const Size frame{321, 181};
    const auto base = [] {
        auto pixels = Image::acquireBuffer(321, 181);
        for (int y = 0; y < 181; ++y)
            for (int x = 0; x < 321; ++x)
                reinterpret_cast<std::uint32_t*>(pixels->row(y))[x] = 0xff000000u | std::uint32_t(x * 3 + y) << 8;
        return pixels;
    };
    for (const double t : {0.2, 0.45, 0.7}) {
        auto composed = base();
        renderTouchGestures(gestures, settings, t, area, frame).drawOnto(*composed, 0, 0);
        auto straight = base();
        drawTouchGestures(gestures, settings, t, area, frame, *straight);
        int differing = 0;
        for (int y = 0; y < 181; ++y)
            for (int x = 0; x < 321; ++x)
                for (int shift = 0; shift < 32; shift += 8) {
                    const int a = int(composed->pixel(x, y) >> shift & 0xff), b = int(straight->pixel(x, y) >> shift & 0xff);
                    if (std::abs(a - b) > 2) ++differing;
                }
        EXPECT_EQ(differing, 0) << t;
    }
}

}  // namespace
}  // namespace zelvo
