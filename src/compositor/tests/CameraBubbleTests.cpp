#include "compositor/CameraBubbleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo {
namespace {

using Style = AnimationSettings::CursorAnimationStyle;

CursorEvent at(double t, Point p) {
    CursorEvent e;
    e.timestamp = t;
    e.position = p;
    return e;
}

// Red on the left half, blue on the right.
Image camera() {
    return Image::solid({1, 0, 0, 1}, {0, 0, 80, 90})
        .composited(Image::solid({0, 0, 1, 1}, {80, 0, 80, 90}))
        .rendered();
}

CursorSettings bubbleSettings(double size = 3, double distance = 1) {
    CursorSettings s;
    s.cameraCursorSize = size;
    s.cameraCursorDistance = distance;
    return s;
}

TEST(CameraBubble, FollowsTheSmoothedCursorWithoutLostSamples) {
    const Size frame{1920, 1080};
    const Rect area{0, 0, 1920, 1080};
    const CursorSettings settings = bubbleSettings();
    // Smoothing over the style's window: the bubble lags behind a jump of the cursor.
    const std::vector jump{at(0, {0.2, 0.5}), at(1.0, {0.2, 0.5}), at(1.1, {0.6, 0.5})};
    const double w1 = std::exp(-0.1 / (0.4 * 0.18));
    const double x = 1920 * (w1 * 0.2 + 0.6) / (w1 + 1) + 85;
    EXPECT_NEAR(cameraBubbleCenter(jump, settings, Style::smooth, 1.1, area, frame)->x, x, 1e-9);
    EXPECT_NEAR(cameraBubbleCenter(jump, settings, Style::none, 1.1, area, frame)->x, 1920 * 0.6 + 85, 1e-9);
    // A sample without a position in the window does not pull the bubble towards the corner.
    const std::vector lost{at(1.0, {0.5, 0.5}), at(1.05, {-1, -1}), at(1.1, {0.5, 0.5})};
    EXPECT_EQ(*cameraBubbleCenter(lost, settings, Style::smooth, 1.1, area, frame), (Point{1045, 625}));
}

TEST(CameraBubble, PlacementBesideTheCursorFlippedAndClamped) {
    const Size frame{1920, 1080};
    const Rect area{0, 0, 1920, 1080};
    const struct {
        Point cursor;
        double distance;
        Point center;
    } cases[] = {
        {{0.5, 0.5}, 1, {960 + 85, 540 + 85}},      // 120 px bubble, (25 + 60) px below right
        {{0.99, 0.5}, 1, {1900.8 - 85, 540 + 85}},  // would leave on the right: to the left
        {{0.5, 0.98}, 1, {960 + 85, 1058.4 - 85}},  // would leave at the bottom: above
        {{0.01, 0.01}, 0, {68, 68}},                // never closer than 60 + 8 px to an edge
        {{0.999, 0.999}, 0, {1920 - 68, 1080 - 68}},
    };
    for (const auto& c : cases) {
        const std::vector events{at(0, c.cursor)};
        const auto got =
            cameraBubbleCenter(events, bubbleSettings(3, c.distance), Style::none, 1, area, frame);
        ASSERT_TRUE(got) << c.cursor.x;
        EXPECT_NEAR(got->x, c.center.x, 1e-9) << c.cursor.x << "," << c.cursor.y;
        EXPECT_NEAR(got->y, c.center.y, 1e-9) << c.cursor.x << "," << c.cursor.y;
    }
    EXPECT_EQ(cameraBubbleDiameter(bubbleSettings(3), 1080), 120);
    EXPECT_EQ(cameraBubbleDiameter(bubbleSettings(3), 540), 60);
}

TEST(CameraBubble, CursorOutsideTheAreaGoesToTheCornerOrHides) {
    const Size frame{1920, 1080};
    const Rect area{200, 100, 1000, 600};
    CursorSettings settings = bubbleSettings();
    for (Point p : {Point{1.05, 0.5}, Point{0.5, -0.03}, Point{-1, -1}}) {
        const std::vector events{at(0, p)};
        const auto corner = cameraBubbleCenter(events, settings, Style::smooth, 1, area, frame);
        ASSERT_TRUE(corner);
        EXPECT_EQ(*corner, (Point{200 + 68, 700 - 68}));  // lower left of the screen area
    }
    // Just inside the slack still follows the cursor.
    EXPECT_NE(*cameraBubbleCenter(std::vector{at(0, {1.02, 0.5})}, settings, Style::none, 1, area, frame),
              (Point{268, 632}));
    settings.cameraCursorHideOnExit = true;
    EXPECT_FALSE(cameraBubbleCenter(std::vector{at(0, {1.05, 0.5})}, settings, Style::none, 1, area, frame));
    EXPECT_FALSE(cameraBubbleCenter(std::vector{at(2, {0.5, 0.5})}, settings, Style::none, 1, area, frame));
}

TEST(CameraBubble, PictureIsMirroredRoundAndRinged) {
    const BorderSettings ring = cameraBubbleBorder(nullptr);
    const Image bubble = renderCameraBubblePicture(camera(), 120, ring, 2, 0);
    EXPECT_EQ(bubble.pixelAt(30, 60), Color(0, 0, 1, 1).premultipliedArgb());  // mirrored: blue on the left
    EXPECT_EQ(bubble.pixelAt(90, 60), Color(1, 0, 0, 1).premultipliedArgb());
    EXPECT_EQ(bubble.pixelAt(3, 3) >> 24, 0u);                                  // outside the circle
    EXPECT_GT(Color::fromPremultipliedArgb(bubble.pixelAt(60, 0)).green, 0.9);  // the white ring
    EXPECT_TRUE(renderCameraBubblePicture(Image(), 120, ring, 2, 0).isEmpty());
    // A size from a damaged project gives no bubble rather than an overflow.
    EXPECT_TRUE(renderCameraBubblePicture(camera(), 1e12, ring, 2, 0).isEmpty());
    EXPECT_TRUE(renderCameraCursorBubble(camera(), std::vector{at(0, {0.5, 0.5})}, bubbleSettings(1e300),
                                         Style::none, ring, 1, {0, 0, 1920, 1080}, {1920, 1080})
                    .isEmpty());

    // Placed with its centre on the bubble's point.
    const Image placed = renderCameraCursorBubble(camera(), std::vector{at(0, {0.5, 0.5})}, bubbleSettings(),
                                                  Style::none, ring, 1, {0, 0, 1920, 1080}, {1920, 1080});
    EXPECT_EQ(placed.extent(), (Rect{1045 - 60, 625 - 60, 120, 120}));
    EXPECT_EQ(placed.pixelAt(1045 - 30, 625), Color(0, 0, 1, 1).premultipliedArgb());
}

TEST(CameraBubble, BorderIsTheCameraLayersOrTheWhiteRing) {
    BorderSettings layer;
    layer.isEnabled = false;
    layer.color = {1, 0, 0, 1};
    const BorderSettings fallback = cameraBubbleBorder(&layer);
    EXPECT_TRUE(fallback.isEnabled);
    EXPECT_EQ(fallback.color, (CodableColor{1, 1, 1, 1}));
    EXPECT_EQ(fallback.width, 2);
    EXPECT_EQ(fallback.style, BorderSettings::BorderStyle::solid);
    layer.isEnabled = true;
    layer.style = BorderSettings::BorderStyle::gradient;
    EXPECT_EQ(cameraBubbleBorder(&layer), layer);
}

TEST(CameraBubble, GradientRingOpacityOnceAndRotation) {
    BorderSettings border;
    border.isEnabled = true;
    border.style = BorderSettings::BorderStyle::gradient;
    border.gradientColors = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    border.opacity = 0.5;
    const Image half = renderCircleBorder(100, 6, border, 0);
    EXPECT_EQ(half.extent(), (Rect{0, 0, 100, 100}));
    // Not 64: the opacity counts once (the arcs' seams may lighten it a little).
    EXPECT_NEAR(half.pixelAt(50, 2) >> 24, 125u, 8u);
    EXPECT_TRUE(renderCircleBorder(0.9, 2, border, 0).isEmpty());

    // Half a turn per second: after one second the top shows what the bottom showed.
    border.opacity = 1;
    border.style = BorderSettings::BorderStyle::animatedGradient;
    border.animationSpeed = 0.5;
    border.gradientColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    const Image start = renderCircleBorder(100, 6, border, 0), later = renderCircleBorder(100, 6, border, 1);
    const Color top = Color::fromPremultipliedArgb(later.pixelAt(50, 2));
    const Color bottom = Color::fromPremultipliedArgb(start.pixelAt(50, 97));
    EXPECT_NEAR(top.red, bottom.red, 0.03);
    EXPECT_NEAR(top.blue, bottom.blue, 0.03);
    EXPECT_GT(std::abs(Color::fromPremultipliedArgb(start.pixelAt(50, 2)).red - bottom.red), 0.3);
}

}  // namespace
}  // namespace zelvo
