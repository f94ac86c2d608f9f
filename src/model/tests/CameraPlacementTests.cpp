#include <gtest/gtest.h>

#include "model/CameraPlacement.h"
#include "model/tests/CameraTestSupport.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

constexpr double kNear = testing::kPlacementTolerance;
using testing::cameraLayer;
using testing::expectAt;

TEST(CameraPlacement, ClampKeepsTheRectangleOnTheCanvas) {
    struct Case {
        double position, side, clamped;
    };
    const Case cases[] = {
        {0.5, 0.25, 0.5},      // inside
        {0.05, 0.25, 0.135},   // past the left edge: s / 2 + 0.01
        {0.95, 0.25, 0.865},   // past the right edge: 1 - s / 2 - 0.01
        {0.135, 0.25, 0.135},  // exactly at the bound
        {0.5, 0.98, 0.5},      // fills the canvas but for the margins
        {0.2, 0.99, 0.505},    // wider than the margins allow: the lower bound wins
        {0.9, 1.2, 0.61},
    };
    for (const Case& c : cases) {
        const Point p = clampedCameraPosition({c.position, c.position}, {c.side, c.side});
        EXPECT_NEAR(p.x, c.clamped, kNear) << c.position << " / " << c.side;
        EXPECT_NEAR(p.y, c.clamped, kNear) << c.position << " / " << c.side;
    }
    // Each axis on its own size.
    const Point p = clampedCameraPosition({0.9, 0.95}, {0.3, 0.168});
    EXPECT_NEAR(p.x, 0.84, kNear);
    EXPECT_NEAR(p.y, 0.906, kNear);
}

TEST(CameraPlacement, PinKeepsTheAnchorWhereItWas) {
    // A 0.25 square 0.02 from the edges, grown to 0.4.
    struct Case {
        Point anchor, at, pinned;
    };
    const Case cases[] = {
        {{0, 0}, {0.145, 0.145}, {0.22, 0.22}},    // the top-left corner stays
        {{1, 1}, {0.855, 0.855}, {0.78, 0.78}},    // the bottom-right corner stays
        {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},      // the centre stays
        {{1, 0}, {0.855, 0.145}, {0.78, 0.22}},    // top-right
        {{0, 0.5}, {0.145, 0.5}, {0.22, 0.5}},     // middle of the left edge
        {{0.5, 0.5}, {0.145, 0.145}, {0.21, 0.21}},  // centred but now past the edge: clamped
    };
    for (const Case& c : cases) {
        VideoLayer l = cameraLayer({0.4, 0.4}, c.at, c.anchor);
        pinAnchorAndClamp(l, {0.25, 0.25});
        expectAt(l, c.pinned, "anchor " + std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y));
    }
}

TEST(CameraPlacement, InscribedShapeFactorOfEveryMask) {
    const std::pair<MaskShape, double> cases[] = {
        {MaskShape(Kind::circle), 0.146},
        {MaskShape(Kind::triangle), 0.06},
        {MaskShape(Kind::octagon), 0.08},
        {MaskShape(Kind::heptagon), 0.08},
        {MaskShape(Kind::nonagon), 0.08},
        {MaskShape(Kind::decagon), 0.08},
        {MaskShape(Kind::none), 0.06},
        {MaskShape(Kind::rectangle), 0.06},
        {MaskShape::roundedRectangle(20), 0.06},
        {MaskShape::star(5), 0.06},
        {MaskShape::squiggle({{0, 0}, {1, 1}}), 0.06},
        {MaskShape::image({1, 2}), 0.06},
        {MaskShape(Kind::parallelogram), 0.06},
        {MaskShape(Kind::kite), 0.06},
        {MaskShape(Kind::rhombus), 0.06},
        {MaskShape(Kind::tarnBlob1), 0.06},
        {MaskShape(Kind::tarnBlob2), 0.06},
        {MaskShape(Kind::tarnBlob3), 0.06},
    };
    for (const auto& [mask, factor] : cases) {
        EXPECT_EQ(inscribedShapeFactor(mask), factor) << mask.caseName();
        // Far from the edges, an anchor at 0 moves toward the low edge by f × s, at 1 toward the
        // high edge, at 0.5 not at all.
        VideoLayer l = cameraLayer({0.2, 0.3}, {0.5, 0.5}, {0, 1}, mask);
        nudgeForInscribedShape(l);
        expectAt(l, {0.5 - factor * 0.2, 0.5 + factor * 0.3}, std::string(mask.caseName()));
        VideoLayer centred = cameraLayer({0.2, 0.3}, {0.4, 0.6}, {0.5, 0.5}, mask);
        nudgeForInscribedShape(centred);
        expectAt(centred, {0.4, 0.6}, std::string(mask.caseName()) + " centred");
    }
}

TEST(CameraPlacement, NudgeStopsAtTheClamp) {
    // A 0.3 circle in the bottom-right corner: 0.83 + 0.146 × 0.3 would be 0.8738.
    VideoLayer l = cameraLayer({0.3, 0.3}, {0.83, 0.83}, {1, 1}, MaskShape(Kind::circle));
    nudgeForInscribedShape(l);
    expectAt(l, {0.84, 0.84}, "corner");
}

TEST(CameraPlacement, SquaringTakesTheLongerSide) {
    EXPECT_EQ(squarize({0.3, 0.168}), (Size{0.3, 0.3}));
    EXPECT_EQ(squarize({0.15, 0.3}), (Size{0.3, 0.3}));
    EXPECT_EQ(squarize({0.25, 0.25}), (Size{0.25, 0.25}));
}

TEST(CameraPlacement, GridPoints) {
    struct Case {
        std::optional<Size> size;  // none: no camera layer
        std::array<double, 3> xs, ys;
    };
    const Case cases[] = {
        {Size{0.25, 0.25}, {0.145, 0.5, 0.855}, {0.145, 0.5, 0.855}},
        {Size{0.3, 0.168}, {0.17, 0.5, 0.83}, {0.104, 0.5, 0.896}},
        {Size{0.7, 0.2}, {0.37, 0.5, 0.63}, {0.12, 0.5, 0.88}},
        {std::nullopt, {0.145, 0.5, 0.855}, {0.145, 0.5, 0.855}},
    };
    for (const Case& c : cases) {
        VideoLayer l = cameraLayer(c.size.value_or(Size{0.9, 0.9}), {0.5, 0.5}, {0.5, 0.5});
        const CameraGrid grid = gridPositions(c.size ? &l : nullptr);
        for (std::size_t r = 0; r < 3; ++r) {
            for (std::size_t col = 0; col < 3; ++col) {
                EXPECT_NEAR(grid[r][col].x, c.xs[col], kNear) << r << "," << col;
                EXPECT_NEAR(grid[r][col].y, c.ys[r], kNear) << r << "," << col;
            }
        }
    }
}

TEST(CameraPlacement, GridSelection) {
    const VideoLayer l = cameraLayer({0.25, 0.25}, {0.145, 0.145}, {0, 0});
    EXPECT_TRUE(isGridSelected(&l, {0.145, 0.145}));
    EXPECT_TRUE(isGridSelected(&l, {0.1949, 0.0951}));
    EXPECT_FALSE(isGridSelected(&l, {0.1951, 0.145}));
    EXPECT_FALSE(isGridSelected(&l, {0.145, 0.0949}));
    EXPECT_FALSE(isGridSelected(nullptr, {0.145, 0.145}));
    EXPECT_FALSE(isGridSelected(nullptr, {0.5, 0.5}));

    // More than 0.86 wide and centred: the whole middle row lies within 0.05 of the centre.
    const VideoLayer wide = cameraLayer({0.87, 0.3}, {0.5, 0.5}, {0.5, 0.5});
    const CameraGrid grid = gridPositions(&wide);
    for (const Point& cell : grid[1]) EXPECT_TRUE(isGridSelected(&wide, cell)) << cell.x;
    EXPECT_FALSE(isGridSelected(&wide, grid[0][1]));
}

TEST(CameraPlacement, TapSnapsTheAnchor) {
    const std::pair<double, double> cases[] = {
        {0.0, 0}, {0.34, 0}, {0.35, 0.5}, {0.5, 0.5}, {0.65, 0.5}, {0.66, 1}, {1.0, 1},
    };
    for (const auto& [t, anchor] : cases) {
        EXPECT_EQ(snappedAnchor({t, 0.5}), (Point{anchor, 0.5})) << t;
        EXPECT_EQ(snappedAnchor({0.5, t}), (Point{0.5, anchor})) << t;
    }
    // The side columns of a 0.7-wide layer are not past the thresholds.
    VideoLayer l = cameraLayer({0.7, 0.2}, {0.5, 0.5}, {0.5, 0.5});
    const CameraGrid grid = gridPositions(&l);
    EXPECT_EQ(snappedAnchor(grid[0][0]).x, 0.5);
    EXPECT_EQ(snappedAnchor(grid[0][2]).x, 0.5);
}

TEST(CameraPlacement, GridPressNudgesTheListedMasks) {
    const std::pair<MaskShape, bool> cases[] = {
        {MaskShape::star(5), true},           {MaskShape::star(9), true},
        {MaskShape(Kind::circle), true},      {MaskShape(Kind::octagon), true},
        {MaskShape(Kind::heptagon), true},    {MaskShape(Kind::nonagon), true},
        {MaskShape(Kind::decagon), true},     {MaskShape(Kind::kite), true},
        {MaskShape(Kind::rhombus), true},     {MaskShape(Kind::tarnBlob1), true},
        {MaskShape(Kind::tarnBlob2), true},   {MaskShape(Kind::tarnBlob3), true},
        {MaskShape(Kind::none), false},       {MaskShape(Kind::rectangle), false},
        {MaskShape::roundedRectangle(20), false}, {MaskShape(Kind::triangle), false},
        {MaskShape(Kind::parallelogram), false},  {MaskShape::squiggle({}), false},
        {MaskShape::image({7}), false},
    };
    for (const auto& [mask, nudges] : cases) {
        EXPECT_EQ(nudgesOnGridPress(mask), nudges) << mask.caseName();
        // A small layer, so that the nudge stays clear of the clamp.
        VideoLayer l = cameraLayer({0.06, 0.06}, {0.3, 0.7}, {0.5, 0.5}, mask);
        const CameraGrid grid = gridPositions(&l);
        pressCameraGridCell(l, grid[2][2]);
        EXPECT_EQ(l.anchorPoint, (Point{1, 1})) << mask.caseName();
        const double shift = nudges ? inscribedShapeFactor(mask) * 0.06 : 0;
        expectAt(l, {0.95 + shift, 0.95 + shift}, std::string(mask.caseName()));
        if (!nudges) {
            EXPECT_EQ(l.position, grid[2][2]) << "exactly on the cell";
        }
    }
}

TEST(CameraPlacement, GridPressOnACircle) {
    VideoLayer l = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5}, MaskShape(Kind::circle));
    pressCameraGridCell(l, gridPositions(&l)[0][0]);
    EXPECT_EQ(l.anchorPoint, (Point{0, 0}));
    // 0.17 less 0.146 × 0.3 is below the clamp's 0.16.
    expectAt(l, {0.16, 0.16}, "top-left");
    EXPECT_TRUE(isGridSelected(&l, gridPositions(&l)[0][0]));

    pressCameraGridCell(l, gridPositions(&l)[1][1]);
    EXPECT_EQ(l.anchorPoint, (Point{0.5, 0.5}));
    EXPECT_EQ(l.position, (Point{0.5, 0.5}));
}

TEST(CameraPlacement, FirstCameraLayer) {
    std::vector<VideoLayer> layers(3);
    EXPECT_EQ(firstCameraLayer(layers), nullptr);
    layers[1].source.type = CapturedSourceType::camera;
    layers[2].source.type = CapturedSourceType::camera;
    EXPECT_EQ(firstCameraLayer(layers), &layers[1]);
    EXPECT_EQ(firstCameraLayer({}), nullptr);
}

}  // namespace
}  // namespace zelvo
