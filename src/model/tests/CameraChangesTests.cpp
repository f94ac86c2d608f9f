#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "model/CameraChanges.h"
#include "model/CameraPlacement.h"
#include "model/tests/CameraTestSupport.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

constexpr double kNear = testing::kPlacementTolerance;
using testing::cameraLayer;
using testing::expectGeometry;

bool sameLayer(const VideoLayer& a, const VideoLayer& b) { return toJson(a) == toJson(b); }

// A shape of the camera's shape table by its label.
const CameraShapeOption& shape(std::string_view label) {
    for (const auto* table : {&cameraStandardShapes(), &cameraMoreShapes()})
        for (const CameraShapeOption& option : *table)
            if (option.label == label) return option;
    ADD_FAILURE() << "no shape " << label;
    return cameraStandardShapes().front();
}

// A wide camera in the bottom-right corner, 0.02 from the edges, anchored there.
VideoLayer wideInCorner() { return cameraLayer({0.3, 0.168}, {0.83, 0.896}, {1, 1}); }

TEST(CameraChanges, EveryShapeButton) {
    struct Case {
        const char* label;
        MaskShape mask;
        Size size;
        Point position;
    };
    const Case cases[] = {
        {"Square", MaskShape(Kind::rectangle), {0.3, 0.3}, {0.83, 0.83}},
        {"Wide", MaskShape(Kind::none), {0.3, 0.168}, {0.83, 0.896}},
        // Half the longer side wide, the bottom-right corner kept.
        {"Tall", MaskShape(Kind::none), {0.15, 0.3}, {0.905, 0.83}},
        // Squared and pinned to (0.83, 0.83); the nudge of 0.146 × 0.3 stops at the clamp.
        {"Circle", MaskShape(Kind::circle), {0.3, 0.3}, {0.84, 0.84}},
        {"Heptagon", MaskShape(Kind::heptagon), {0.3, 0.3}, {0.84, 0.84}},
    };
    for (const Case& c : cases) {
        VideoLayer l = wideInCorner();
        applyCameraShape(l, shape(c.label));
        const std::string label(c.label);
        EXPECT_EQ(l.mask, c.mask) << label;
        expectGeometry(l, c.size, c.position, label);
        EXPECT_EQ(l.anchorPoint, (Point{1, 1})) << label;
    }
    // Square from a square at the centre, anchored there: the Wide example of the grid's corner.
    VideoLayer square = cameraLayer({0.3, 0.3}, {0.83, 0.83}, {1, 1});
    applyCameraShape(square, shape("Wide"));
    expectGeometry(square, {0.3, 0.168}, {0.83, 0.896}, "wide from square");
}

// Every shape change, pressed a second time, leaves the layer as the first press did: no further
// nudge, no further halving.
TEST(CameraChanges, PressingAShapeAgainChangesNothing) {
    std::vector<std::pair<std::string, std::function<void(VideoLayer&)>>> presses;
    for (const auto* table : {&cameraStandardShapes(), &cameraMoreShapes()})
        for (const CameraShapeOption& o : *table)
            presses.emplace_back(std::string(o.label), [&o](VideoLayer& l) { applyCameraShape(l, o); });

    const VideoLayer starts[] = {
        wideInCorner(),
        cameraLayer({0.2, 0.2}, {0.5, 0.5}, {0, 0}),      // anchored top-left, far from the edges
        cameraLayer({0.15, 0.3}, {0.3, 0.6}, {1, 0.5}),   // tall, anchored on the right edge
        cameraLayer({0.25, 0.25}, {0.5, 0.5}, {0.5, 0.5}, MaskShape(Kind::circle)),
    };
    for (const VideoLayer& start : starts) {
        for (const auto& [label, press] : presses) {
            VideoLayer once = start;
            press(once);
            VideoLayer twice = once;
            press(twice);
            EXPECT_TRUE(sameLayer(once, twice)) << label << " from " << start.size.width << "x" << start.size.height;
        }
    }
}

TEST(CameraChanges, WideAndTallStayTheirSize) {
    VideoLayer l = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5});
    const std::pair<const char*, Size> steps[] = {
        {"Tall", {0.15, 0.3}},  {"Tall", {0.15, 0.3}}, {"Wide", {0.3, 0.168}},
        {"Wide", {0.3, 0.168}}, {"Tall", {0.15, 0.3}}, {"Wide", {0.3, 0.168}},
    };
    for (const auto& [label, size] : steps) {
        applyCameraShape(l, shape(label));
        EXPECT_NEAR(l.size.width, size.width, kNear);
        EXPECT_NEAR(l.size.height, size.height, kNear);
    }
}

TEST(CameraChanges, ChangingBetweenShapesNudgesEachTime) {
    // Far from the edges: each new inscribed shape moves toward the anchored corner once.
    VideoLayer l = cameraLayer({0.2, 0.2}, {0.5, 0.5}, {0, 0});
    applyCameraShape(l, shape("Circle"));
    expectGeometry(l, {0.2, 0.2}, {0.5 - 0.146 * 0.2, 0.5 - 0.146 * 0.2}, "circle");
    applyCameraShape(l, shape("Heptagon"));
    const double afterHeptagon = 0.5 - 0.146 * 0.2 - 0.08 * 0.2;
    expectGeometry(l, {0.2, 0.2}, {afterHeptagon, afterHeptagon}, "heptagon");
    applyCameraShape(l, shape("Square"));
    expectGeometry(l, {0.2, 0.2}, {afterHeptagon, afterHeptagon}, "square does not nudge");
}

TEST(CameraChanges, ShapeHighlights) {
    struct Case {
        MaskShape mask;
        Size size;
        std::array<bool, 5> lit;  // square, wide, tall, circle, heptagon
    };
    const Case cases[] = {
        {MaskShape(Kind::rectangle), {0.3, 0.3}, {true, false, false, false, false}},
        {MaskShape(Kind::none), {0.3, 0.168}, {false, true, false, false, false}},
        {MaskShape(Kind::none), {0.15, 0.3}, {false, false, true, false, false}},
        {MaskShape(Kind::none), {0.3, 0.28}, {false, false, false, false, false}},  // within 10 %
        {MaskShape(Kind::none), {0.33, 0.3}, {false, false, false, false, false}},  // exactly 1.1 is not above
        {MaskShape(Kind::circle), {0.3, 0.3}, {false, false, false, true, false}},
        {MaskShape(Kind::heptagon), {0.3, 0.3}, {false, false, false, false, true}},
        {MaskShape::star(5), {0.3, 0.3}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const VideoLayer l = cameraLayer(c.size, {0.5, 0.5}, {0.5, 0.5}, c.mask);
        const auto& buttons = cameraStandardShapes();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(isCameraShapeCurrent(&l, buttons[i]), c.lit[i])
                << buttons[i].label << " on " << c.mask.caseName() << " " << c.size.width << "x" << c.size.height;
            EXPECT_FALSE(isCameraShapeCurrent(nullptr, buttons[i]));
        }
    }
}

TEST(CameraChanges, MoreShapeOptions) {
    const auto& options = cameraMoreShapes();
    const auto option = [](std::string_view label) -> const CameraShapeOption& { return shape(label); };
    // Far from the edges, so that the nudge shows whole.
    const VideoLayer start = cameraLayer({0.3, 0.168}, {0.5, 0.5}, {1, 1});
    struct Case {
        const char* label;
        Size size;
        Point position;
    };
    const Case cases[] = {
        // The size stays; the position is only clamped.
        {"Parallelogram", {0.3, 0.168}, {0.5, 0.5}},
        // Squared, pinned (y up by 0.066), nudged by 0.06 × 0.3 toward the bottom-right.
        {"Kite", {0.3, 0.3}, {0.5 + 0.018, 0.434 + 0.018}},
        {"Octagon", {0.3, 0.3}, {0.5 + 0.024, 0.434 + 0.024}},
        {"Nonagon", {0.3, 0.3}, {0.5 + 0.024, 0.434 + 0.024}},
        {"Decagon", {0.3, 0.3}, {0.5 + 0.024, 0.434 + 0.024}},
        {"Rhombus", {0.3, 0.3}, {0.5 + 0.018, 0.434 + 0.018}},
        // Squared and pinned, no nudge.
        {"Triangle", {0.3, 0.3}, {0.5, 0.434}},
        {"Star", {0.3, 0.3}, {0.5, 0.434}},
        {"Blob", {0.3, 0.3}, {0.5, 0.434}},
        {"Arch", {0.3, 0.3}, {0.5, 0.434}},
        {"Pebble", {0.3, 0.3}, {0.5, 0.434}},
    };
    for (const Case& c : cases) {
        VideoLayer l = start;
        applyCameraShape(l, option(c.label));
        EXPECT_EQ(l.mask, option(c.label).mask) << c.label;
        EXPECT_EQ(l.anchorPoint, (Point{1, 1})) << c.label;
        expectGeometry(l, c.size, c.position, c.label);
    }
    // Parallelogram still clamps a camera that sits past the edge.
    VideoLayer outside = cameraLayer({0.3, 0.168}, {0.95, 0.95}, {1, 1});
    applyCameraShape(outside, option("Parallelogram"));
    expectGeometry(outside, {0.3, 0.168}, {0.84, 0.906}, "clamped");
    EXPECT_EQ(option("Star").mask, MaskShape::star(5));

    const VideoLayer octagon = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5}, MaskShape(Kind::octagon));
    const VideoLayer sixPoints = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5}, MaskShape::star(6));
    for (const auto& o : options) {
        EXPECT_EQ(isCameraShapeCurrent(&octagon, o), o.label == "Octagon") << o.label;
        EXPECT_FALSE(isCameraShapeCurrent(&sixPoints, o)) << o.label;
        EXPECT_FALSE(isCameraShapeCurrent(nullptr, o)) << o.label;
    }
}

TEST(CameraChanges, SizeSliderPinsTheAnchor) {
    struct Case {
        VideoLayer start;
        double value;
        Size size;
        Point position;
    };
    const Case cases[] = {
        {cameraLayer({0.25, 0.25}, {0.145, 0.145}, {0, 0}), 0.4, {0.4, 0.4}, {0.22, 0.22}},
        {cameraLayer({0.25, 0.25}, {0.855, 0.855}, {1, 1}), 0.4, {0.4, 0.4}, {0.78, 0.78}},
        {cameraLayer({0.25, 0.25}, {0.5, 0.5}, {0.5, 0.5}), 0.4, {0.4, 0.4}, {0.5, 0.5}},
        // A wide camera stays wide: the height keeps the ratio.
        {wideInCorner(), 0.4, {0.4, 0.224}, {0.78, 0.868}},
        {cameraLayer({0.15, 0.3}, {0.5, 0.5}, {0.5, 0.5}), 0.2, {0.2, 0.4}, {0.5, 0.5}},
        // No ratio to keep: a square.
        {cameraLayer({0, 0.3}, {0.5, 0.5}, {0.5, 0.5}), 0.2, {0.2, 0.2}, {0.5, 0.5}},
        {cameraLayer({0.3, 0}, {0.5, 0.5}, {0.5, 0.5}), 0.2, {0.2, 0.2}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        VideoLayer l = c.start;
        setCameraSize(l, c.value);
        expectGeometry(l, c.size, c.position, std::to_string(c.start.size.width) + " to " + std::to_string(c.value));
    }
    const VideoLayer wide = wideInCorner();
    VideoLayer l = wide;
    setCameraSize(l, std::nan(""));
    EXPECT_TRUE(sameLayer(l, wide));
    setCameraSize(l, 0.4);
    EXPECT_TRUE(isCameraShapeCurrent(&l, shape("Wide")));
}

TEST(CameraChanges, SizeResetStaysOnTheCanvas) {
    struct Case {
        VideoLayer start;
        Point position;
    };
    const Case cases[] = {
        {cameraLayer({0.5, 0.5}, {0.26, 0.26}, {0.5, 0.5}), {0.26, 0.26}},  // the centre stays
        {cameraLayer({0.1, 0.1}, {0.06, 0.06}, {0.5, 0.5}), {0.135, 0.135}},  // clamped back onto the canvas
        {cameraLayer({0.1, 0.1}, {0.07, 0.07}, {0, 0}), {0.145, 0.145}},      // the top-left corner stays
        {cameraLayer({0.4, 0.224}, {0.78, 0.868}, {1, 1}), {0.855, 0.855}},   // the bottom-right corner stays
    };
    for (const Case& c : cases) {
        VideoLayer l = c.start;
        resetCameraSize(l);
        expectGeometry(l, {0.25, 0.25}, c.position, std::to_string(c.start.position.x));
    }
}

TEST(CameraChanges, TheOtherControls) {
    VideoLayer l = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5});
    const VideoLayer before = l;

    setCameraRoundness(l, 0.7);
    EXPECT_EQ(l.cornerRadius, 0.7);
    resetCameraRoundness(l);
    EXPECT_EQ(l.cornerRadius, 0.25);
    setCameraOpacity(l, 0.4);
    EXPECT_EQ(l.opacity, 0.4);
    setCameraOpacity(l, std::nan(""));
    EXPECT_EQ(l.opacity, 0.4);

    setCameraAnchorPoint(l, {1, 0});
    EXPECT_EQ(l.anchorPoint, (Point{1, 0}));
    EXPECT_EQ(l.position, before.position);

    setCameraHidden(l, true);
    EXPECT_FALSE(l.isVisible);
    setCameraHidden(l, false);
    EXPECT_TRUE(l.isVisible);

    setCameraBeautyPreset(l, BeautyPreset::warmGlow);
    setCameraEnhanced(l, true);
    setCameraEnhanced(l, false);
    EXPECT_FALSE(l.beautyFilter.isEnabled);
    EXPECT_EQ(l.beautyFilter.preset, BeautyPreset::warmGlow);

    LayerAnimation entrance;
    entrance.type = LayerAnimation::AnimationType::bounce;
    entrance.duration = 1.25;
    setCameraEntranceAnimation(l, entrance);
    setCameraEntranceAnimationEnabled(l, true);
    EXPECT_TRUE(l.entranceAnimation.isEnabled);
    EXPECT_EQ(l.entranceAnimation.type, LayerAnimation::AnimationType::bounce);
    EXPECT_FALSE(l.exitAnimation.isEnabled);
    setCameraExitAnimationEnabled(l, true);
    EXPECT_TRUE(l.exitAnimation.isEnabled);

    setCameraShadowEnabled(l, true);
    setCameraMirrored(l, true);
    EXPECT_TRUE(l.shadow.isEnabled);
    EXPECT_TRUE(l.mirrorHorizontally);
    EXPECT_EQ(l.shadow.radius, before.shadow.radius);
}

TEST(CameraChanges, Border) {
    VideoLayer l = cameraLayer({0.3, 0.3}, {0.5, 0.5}, {0.5, 0.5});
    l.border.gradientColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const bool animateGradient = l.border.animateGradient;

    setCameraBorderEnabled(l, true);
    setCameraBorderStyle(l, BorderSettings::BorderStyle::animatedGradient);
    setCameraBorderWidth(l, 7);
    setCameraBorderOpacity(l, 0.5);
    setCameraBorderSpeed(l, 1.5);
    setCameraBorderColor(l, {0.2, 0.4, 0.6, 0.3});
    EXPECT_TRUE(l.border.isEnabled);
    EXPECT_EQ(l.border.style, BorderSettings::BorderStyle::animatedGradient);
    EXPECT_EQ(l.border.animateGradient, animateGradient);
    EXPECT_EQ(l.border.width, 7);
    EXPECT_EQ(l.border.opacity, 0.5);
    EXPECT_EQ(l.border.animationSpeed, 1.5);
    EXPECT_EQ(l.border.color, (CodableColor{0.2, 0.4, 0.6, 1}));  // stored opaque

    EXPECT_TRUE(setCameraBorderGradientColor(l, 1, {0.5, 0.5, 0.5, 0.1}));
    EXPECT_EQ(l.border.gradientColors[1], (CodableColor{0.5, 0.5, 0.5, 1}));
    EXPECT_FALSE(setCameraBorderGradientColor(l, 3, {0, 0, 0, 1}));  // gone meanwhile
    EXPECT_TRUE(removeCameraBorderGradientColor(l, 0));
    EXPECT_FALSE(removeCameraBorderGradientColor(l, 2));
    ASSERT_EQ(l.border.gradientColors.size(), 2u);
    EXPECT_EQ(l.border.gradientColors[0], (CodableColor{0.5, 0.5, 0.5, 1}));
    addCameraBorderGradientColor(l);
    EXPECT_EQ(l.border.gradientColors.back(), (CodableColor{1, 1, 1, 1}));
}

TEST(CameraChanges, PanelValuesWithoutACamera) {
    const CameraPanelValues gone = cameraPanelValues(nullptr);
    EXPECT_EQ(gone.size, 0.25);
    EXPECT_EQ(gone.roundness, 0.5);
    EXPECT_EQ(gone.opacity, 1);
    EXPECT_EQ(gone.borderWidth, 3);
    EXPECT_EQ(gone.borderOpacity, 1);
    EXPECT_EQ(gone.borderSpeed, 1);
    EXPECT_EQ(gone.anchor, (Point{0.5, 0.5}));
    EXPECT_EQ(gone.borderColor, (CodableColor{1, 1, 1, 1}));
    for (bool on : {gone.border, gone.shadow, gone.mirrored, gone.hidden, gone.enhanced, gone.entranceAnimation,
                    gone.exitAnimation})
        EXPECT_FALSE(on);

    VideoLayer l = cameraLayer({0.4, 0.2}, {0.5, 0.5}, {0, 1});
    l.isVisible = false;
    l.cornerRadius = 0.1;
    const CameraPanelValues shown = cameraPanelValues(&l);
    EXPECT_EQ(shown.size, 0.4);
    EXPECT_EQ(shown.roundness, 0.1);
    EXPECT_EQ(shown.anchor, (Point{0, 1}));
    EXPECT_TRUE(shown.hidden);
}

}  // namespace
}  // namespace zelvo
