#include "editor/canvas/CanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::editor {
namespace {

constexpr double kEps = 1e-9;

void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-6);
    EXPECT_NEAR(r.y(), y, 1e-6);
    EXPECT_NEAR(r.width(), w, 1e-6);
    EXPECT_NEAR(r.height(), h, 1e-6);
}

VideoLayer layer(Point position, Size size, double padding = 0, bool camera = false) {
    VideoLayer l;
    l.position = position;
    l.size = size;
    l.padding = padding;
    l.source.type = camera ? CapturedSourceType::camera : CapturedSourceType::screen;
    return l;
}

TEST(CanvasFit, FitsTheExportAspectWithFortyPointsAround) {
    struct Case {
        Size area;
        std::int64_t w, h;
        Rect expected;
    };
    const Case cases[] = {
        {{1280, 800}, 1920, 1080, {40, 62.5, 1200, 675}},
        {{1280, 800}, 1080, 1920, {437.5, 40, 405, 720}},
        {{1360, 800}, 1920, 1080, {40, 40, 1280, 720}},
        // A resolution read from a damaged file, and an area too small for the margins.
        {{1280, 800}, 0, 0, {40, 62.5, 1200, 675}},
        {{60, 50}, 1920, 1080, {30, 25, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width << "x" << c.area.height << " " << c.w << "x" << c.h);
        const Rect r = fittedCanvasFrame(c.area, c.w, c.h);
        expectRect(r, c.expected.x(), c.expected.y(), c.expected.width(), c.expected.height());
    }
}

TEST(CanvasFit, TimeLabelIsWholeMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},     {59.9, "00:59"}, {61.2, "01:01"}, {3725, "62:05"},
        {-3, "00:00"},    {NAN, "00:00"},  {INFINITY, "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatTimeLabel(seconds), text) << seconds;
}

TEST(CanvasLayers, FrameShrinksAboutTheCentreByBothPaddings) {
    struct Case {
        VideoLayer layer;
        Size canvas;
        double contentPadding;
        Rect expected;
    };
    const Case cases[] = {
        {layer({0.5, 0.5}, {0.5, 0.5}, 0.1), {1000, 500}, 0, {300, 150, 400, 200}},
        // The background's padding shrinks screen layers, never cameras.
        {layer({0.5, 0.5}, {1, 1}), {1000, 500}, 0.1, {100, 50, 800, 400}},
        {layer({0.5, 0.5}, {1, 1}, 0, true), {1000, 500}, 0.1, {0, 0, 1000, 500}},
        {layer({0.25, 0.75}, {0.2, 0.4}, 0.25, true), {1000, 500}, 0.3, {200, 325, 100, 100}},
    };
    for (const Case& c : cases) {
        const Rect r = layerFrame(c.layer, c.canvas, c.contentPadding);
        expectRect(r, c.expected.x(), c.expected.y(), c.expected.width(), c.expected.height());
    }
}

TEST(CanvasLayers, ScreenFrameIsTheUnionOfTheNonCameraLayersShownOrNot) {
    const Size canvas{1000, 500};
    EXPECT_EQ(screenLayerFrame({}, canvas, 0), (Rect{0, 0, 1000, 500}));
    EXPECT_EQ(screenLayerFrame({layer({0.5, 0.5}, {0.2, 0.2}, 0, true)}, canvas, 0), (Rect{0, 0, 1000, 500}));
    VideoLayer hidden = layer({0.8, 0.8}, {0.2, 0.2});
    hidden.isVisible = false;
    const Rect both = screenLayerFrame({layer({0.2, 0.2}, {0.2, 0.2}), hidden, layer({0.5, 0.5}, {1, 1}, 0, true)},
                                       canvas, 0);
    expectRect(both, 100, 50, 800, 400);
}

TEST(CanvasLayers, ClicksReachTheTopmostShownLayer) {
    const Size canvas{1000, 500};
    VideoLayer screen = layer({0.5, 0.5}, {1, 1});
    VideoLayer camera = layer({0.8, 0.8}, {0.3, 0.3}, 0, true);
    const std::vector<VideoLayer> layers{screen, camera};
    struct Case {
        const char* what;
        LayerShown cameraShown;
        Point point;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"camera above the screen", {}, {800, 400}, 1},
        {"outside the camera", {}, {100, 100}, 0},
        {"camera hidden by a clip", {true, true, false}, {800, 400}, 0},
        {"camera shown in the cursor bubble", {true, false, true}, {800, 400}, 0},
        {"camera switched off", {false, false, false}, {800, 400}, 0},
        {"outside every layer", {}, {1200, 100}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<bool> takes{layerTakesInput(screen, {}), layerTakesInput(camera, c.cameraShown)};
        EXPECT_EQ(layerAt(layers, takes, canvas, 0, c.point), c.expected);
    }
    // A bubble does not take the screen layer's clicks away.
    EXPECT_TRUE(layerTakesInput(screen, {true, false, true}));
}

TEST(CanvasGuides, ShowWithinOneHundredthOfTheMiddle) {
    const std::pair<double, bool> cases[] = {{0.495, true}, {0.505, true}, {0.5, true}, {0.49, false}, {0.51, false}};
    for (const auto& [x, shown] : cases) {
        EXPECT_EQ(centreGuides({x, 0.2}).vertical, shown) << x;
        EXPECT_EQ(centreGuides({0.2, x}).horizontal, shown) << x;
        EXPECT_FALSE(centreGuides({x, 0.2}).horizontal);
    }
}

TEST(CanvasMoveDrag, SnapsToTheMiddleAndKeepsTheCentreOnTheCanvas) {
    const Size canvas{1000, 500};
    struct Case {
        Point start, translation, expected;
    };
    const Case cases[] = {
        {{0.3, 0.3}, {100, 50}, {0.4, 0.4}},
        {{0.3, 0.3}, {196, 0}, {0.5, 0.3}},    // 0.496 snaps
        {{0.3, 0.3}, {210, 101}, {0.51, 0.5}},  // 0.51 does not, 0.502 does
        {{0.3, 0.3}, {-900, 900}, {0, 1}},     // past the edges
        {{0.9, 0.1}, {500, -500}, {1, 0}},
    };
    for (const Case& c : cases) {
        const Point p = movedPosition(c.start, c.translation, canvas);
        EXPECT_NEAR(p.x, c.expected.x, kEps) << c.translation.x;
        EXPECT_NEAR(p.y, c.expected.y, kEps) << c.translation.y;
    }
}

TEST(CanvasHandles, SitTwoPointsOutsideTheFrameWithTwentyEightPointHitSquares) {
    const Rect frame{100, 50, 400, 200};
    const std::pair<ResizeHandle, Point> centres[] = {
        {ResizeHandle::topLeft, {98, 48}},      {ResizeHandle::topRight, {502, 48}},
        {ResizeHandle::bottomLeft, {98, 252}},  {ResizeHandle::bottomRight, {502, 252}},
        {ResizeHandle::topCenter, {300, 48}},   {ResizeHandle::bottomCenter, {300, 252}},
        {ResizeHandle::leftCenter, {98, 150}},  {ResizeHandle::rightCenter, {502, 150}},
    };
    for (const auto& [handle, centre] : centres) {
        const Point c = handleCenter(handle, frame);
        EXPECT_NEAR(c.x, centre.x, kEps);
        EXPECT_NEAR(c.y, centre.y, kEps);
        EXPECT_EQ(handleAt(frame, {centre.x + 13.5, centre.y - 13.5}), handle);
        EXPECT_NE(handleAt(frame, {centre.x + 14.5, centre.y}), handle);
    }
    EXPECT_EQ(handleAt(frame, {300, 150}), std::nullopt);
}

TEST(CanvasResize, HandlesMoveTheirEdgesOrBothWithAlt) {
    const Size canvas{1000, 500};
    const LayerBox half{{0.5, 0.5}, {0.5, 0.5}};
    struct Case {
        const char* what;
        ResizeHandle handle;
        LayerBox start;
        Point translation;
        bool symmetric;
        LayerBox expected;
    };
    const Case cases[] = {
        {"bottom-right keeps the top-left", ResizeHandle::bottomRight, half, {100, 50}, false, {{0.6, 0.6}, {0.55, 0.55}}},
        {"top-left keeps the bottom-right", ResizeHandle::topLeft, half, {100, 50}, false, {{0.4, 0.4}, {0.55, 0.55}}},
        {"top-left with Alt keeps the centre", ResizeHandle::topLeft, half, {100, 50}, true, {{0.3, 0.3}, {0.5, 0.5}}},
        {"left edge stops at the minimum", ResizeHandle::leftCenter, half, {5000, 0}, false, {{0.05, 0.5}, {0.725, 0.5}}},
        {"top edge moved sideways", ResizeHandle::topCenter, half, {300, 0}, false, half},
        {"top edge up", ResizeHandle::topCenter, half, {0, -50}, false, {{0.5, 0.6}, {0.5, 0.45}}},
        {"top edge up with Alt", ResizeHandle::topCenter, half, {0, -50}, true, {{0.5, 0.7}, {0.5, 0.5}}},
        {"right edge with Alt", ResizeHandle::rightCenter, half, {50, 20}, true, {{0.6, 0.5}, {0.5, 0.5}}},
        {"a low layer jumps to the minimum", ResizeHandle::bottomRight, {{0.5, 0.02}, {0.5, 0.5}}, {10, 0}, false,
         {{0.51, 0.05}, {0.505, 0.515}}},
        {"an edge handle leaves the other side below the minimum", ResizeHandle::rightCenter,
         {{0.5, 0.02}, {0.5, 0.5}}, {10, 0}, false, {{0.51, 0.02}, {0.505, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayerBox b = resizedBox(c.handle, c.start, c.translation, canvas, c.symmetric);
        EXPECT_NEAR(b.size.width, c.expected.size.width, kEps);
        EXPECT_NEAR(b.size.height, c.expected.size.height, kEps);
        EXPECT_NEAR(b.position.x, c.expected.position.x, kEps);
        EXPECT_NEAR(b.position.y, c.expected.position.y, kEps);
    }
}

}  // namespace
}  // namespace zelvo::editor
