#include "compositor/DrawingOverlayRenderer.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

DrawingStroke line(DrawingPalette palette, double start, int count, double step, double fade = 3) {
    DrawingStroke s;
    s.palette = palette;
    s.startTime = start;
    s.fadeDuration = fade;
    s.strokeWidth = 3;
    for (int i = 0; i < count; ++i) {
        DrawingEvent e;
        e.timestamp = start + i * step;
        e.position = {0.1 + 0.8 * i / std::max(count - 1, 1), 0.5};
        s.points.push_back(e);
    }
    return s;
}

unsigned alphaAt(const Image& image, int x, int y) { return image.pixelAt(x, y) >> 24; }

TEST(DrawingOverlay, StrokeOpacityGrowsThenFades) {
    DrawingStroke s = line(DrawingPalette::brand, 2, 4, 1);  // last point at 5 s
    const struct {
        double t, opacity;
    } cases[] = {{1.9, 0}, {2, 1}, {3.5, 1}, {5, 1}, {6.5, 0.5}, {7.5, 1 - 2.5 / 3}, {8, 0}, {20, 0}};
    for (const auto& c : cases) EXPECT_NEAR(drawingStrokeOpacity(s, c.t), c.opacity, 1e-12) << c.t;
    EXPECT_GT(drawingStrokeOpacity(s, 7.96), 0.01);
    EXPECT_LE(drawingStrokeOpacity(s, 7.9701), 0.01);
    // No fade (or a negative one, from a damaged file) ends the stroke at its last point.
    for (double fade : {0.0, -2.0}) {
        s.fadeDuration = fade;
        EXPECT_EQ(drawingStrokeOpacity(s, 5), 1);
        EXPECT_EQ(drawingStrokeOpacity(s, 5.1), 0);
    }
}

TEST(DrawingOverlay, FunDotsAreSpacedWithTheirRadiiAndColours) {
    const std::vector<Point> straight{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    const auto dots = funPaletteDots(straight, 1);
    ASSERT_EQ(dots.size(), 4u);  // every second point reaches the spacing of 1.2
    const double radii[] = {0.624, 0.76, 0.896, 1.032};
    const auto fun = paletteColors(DrawingPalette::fun);
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(dots[j].center.x, 2.0 * j);
        EXPECT_NEAR(dots[j].radius, radii[j], 1e-12);
        EXPECT_EQ(dots[j].color, (Color{fun[j].red, fun[j].green, fun[j].blue, 1}));
    }
    // The length runs on over short pieces, and a short rest gets no dot.
    const auto bent = funPaletteDots(std::vector<Point>{{0, 0}, {0.5, 0}, {1.3, 0}, {1.5, 0}}, 1);
    ASSERT_EQ(bent.size(), 2u);
    EXPECT_EQ(bent[1].center.x, 1.3);
    EXPECT_EQ(funPaletteDots(std::vector<Point>{{0, 0}}, 1).size(), 1u);
    EXPECT_TRUE(funPaletteDots({}, 1).empty());
}

TEST(DrawingOverlay, LineGrowsPointByPointWithItsGlow) {
    const Size frame{1920, 1080};
    const Rect area{0, 0, 1920, 1080};
    const std::vector strokes{line(DrawingPalette::brand, 0, 11, 0.1)};
    // Halfway through the drawing only the first half of the points is drawn.
    const Image half = renderDrawing(strokes, 0.5, area, frame);
    EXPECT_GT(alphaAt(half, 576, 540), 230u);
    EXPECT_EQ(alphaAt(half, 1536, 540), 0u);
    EXPECT_GT(alphaAt(half, 576, 552), 0u);  // the glow beside the core
    EXPECT_EQ(alphaAt(half, 576, 640), 0u);
    // The line begins in the palette's first colour.
    const Color start = Color::fromPremultipliedArgb(half.pixelAt(215, 540));
    EXPECT_NEAR(start.red, 0.5, 0.06);
    EXPECT_NEAR(start.green, 0.2, 0.06);
    EXPECT_NEAR(start.blue, 1.0, 0.06);
    // Mapped into the screen area.
    const Image moved = renderDrawing(strokes, 0.5, {960, 0, 960, 540}, frame);
    EXPECT_EQ(alphaAt(moved, 576, 540), 0u);
    EXPECT_GT(alphaAt(moved, 960 + 288, 270), 230u);

    // Fading: weaker at 2.5 s (half of the 3 s fade), gone after it.
    EXPECT_LT(alphaAt(renderDrawing(strokes, 2.5, area, frame), 576, 540), alphaAt(half, 576, 540));
    EXPECT_TRUE(renderDrawing(strokes, 4.1, area, frame).isEmpty());
}

TEST(DrawingOverlay, FunPaletteDrawsDotsInItsColours) {
    const std::vector strokes{line(DrawingPalette::fun, 0, 40, 0.01)};
    const Image dots = renderDrawing(strokes, 0.39, {0, 0, 1920, 1080}, {1920, 1080});
    const Color first = Color::fromPremultipliedArgb(dots.pixelAt(192, 540));
    EXPECT_NEAR(first.red, 0.92, 0.05);
    EXPECT_NEAR(first.green, 0.26, 0.05);
    EXPECT_NEAR(first.blue, 0.21, 0.05);
    EXPECT_GT(first.alpha, 0.8);
}

TEST(DrawingOverlay, SeveralStrokesFarApartAreAllDrawn) {
    DrawingStroke top = line(DrawingPalette::cool, 0, 11, 0.1),
                  bottom = line(DrawingPalette::fun, 0, 40, 0.01);
    for (auto& e : top.points) e.position.y = 0.1;
    for (auto& e : bottom.points) e.position.y = 0.9;
    const Image both = renderDrawing(std::vector{top, bottom}, 1, {0, 0, 1920, 1080}, {1920, 1080});
    EXPECT_GT(alphaAt(both, 960, 108), 200u);
    EXPECT_GT(alphaAt(both, 192, 972), 150u);
    EXPECT_EQ(alphaAt(both, 960, 540), 0u);
}

TEST(DrawingOverlay, NothingToDraw) {
    const Size frame{192, 108};
    const Rect area{0, 0, 192, 108};
    EXPECT_TRUE(renderDrawing({}, 1, area, frame).isEmpty());
    EXPECT_TRUE(
        renderDrawing(std::vector{line(DrawingPalette::warm, 0, 1, 0.1)}, 0.5, area, frame).isEmpty());
    // Only the first point is due yet.
    EXPECT_TRUE(
        renderDrawing(std::vector{line(DrawingPalette::cool, 0, 5, 0.1)}, 0.05, area, frame).isEmpty());
    EXPECT_TRUE(
        renderDrawing(std::vector{line(DrawingPalette::cool, 2, 5, 0.1)}, 1.9, area, frame).isEmpty());
}

}  // namespace
}  // namespace zelvo
