#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/LayerEdits.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;
using EffectType = VideoEffect::EffectType;

constexpr double kNear = 1e-9;

VideoLayer sized(Size size) {
    VideoLayer l;
    l.size = size;
    return l;
}

TEST(LayerEdits, WidthAndHeightUnderTheAspectLock) {
    enum Row { width, height };
    struct Case {
        Size start;
        Row row;
        bool lock;
        double value;
        Size result;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{0.4, 0.3}, width, true, 0.8, {0.8, 0.6}},
        {{0.4, 0.3}, height, true, 0.15, {0.2, 0.15}},
        {{0.4, 0.3}, width, false, 0.8, {0.8, 0.3}},
        {{0.4, 0.3}, height, false, 0.15, {0.4, 0.15}},
        // A side at 0 leaves the ratio undefined: only the edited side changes, never to infinity.
        {{0.4, 0}, width, true, 0.8, {0.8, 0}},
        {{0, 0.3}, height, true, 0.15, {0, 0.15}},
        {{0, 0.3}, width, true, 0.8, {0.8, 0.3}},
        {{0.4, 0}, height, true, 0.15, {0.4, 0.15}},
        {{-0.2, 0.3}, width, true, 0.8, {0.8, 0.3}},
        // A ratio whose result is no finite number is not kept either.
        {{1e-320, 0.5}, width, true, 0.8, {0.8, 0.5}},
        // The edited side stays in the rows' range; the following side is not bounded.
        {{0.2, 0.4}, width, true, 1.5, {1.5, 3.0}},
        {{0.2, 0.4}, width, true, 2.0, {1.5, 3.0}},
        {{0.4, 0.3}, height, false, 0, {0.4, 0.01}},
        {{0.4, 0.3}, width, false, inf, {0.4, 0.3}},
        {{0.4, 0.3}, height, true, std::nan(""), {0.4, 0.3}},
    };
    for (const Case& c : cases) {
        VideoLayer l = sized(c.start);
        const bool wrote = c.row == width ? setLayerWidth(l, c.value, c.lock) : setLayerHeight(l, c.value, c.lock);
        const std::string what = std::to_string(c.start.width) + "x" + std::to_string(c.start.height) +
                                 (c.row == width ? " width " : " height ") + std::to_string(c.value);
        EXPECT_EQ(wrote, std::isfinite(c.value)) << what;
        EXPECT_TRUE(std::isfinite(l.size.width) && std::isfinite(l.size.height)) << what;
        EXPECT_NEAR(l.size.width, c.result.width, kNear) << what;
        EXPECT_NEAR(l.size.height, c.result.height, kNear) << what;
    }
}

TEST(LayerEdits, ResizeModeSegment) {
    VideoLayer l = sized({0.5, 0.4});
    EXPECT_EQ(shownResizeMode(l), LayerResizeMode::resize);
    EXPECT_EQ(resizeModeCaption(l), "Handles resize the video to fill");

    l.setResizeMode(LayerResizeMode::crop);
    EXPECT_EQ(l.cropReferenceSize, (Size{0.5, 0.4}));
    EXPECT_EQ(shownResizeMode(l), LayerResizeMode::crop);
    EXPECT_EQ(resizeModeCaption(l), "Handles crop the edges; video stays fixed");

    l.setResizeMode(LayerResizeMode::resize);
    EXPECT_FALSE(l.cropReferenceSize);
    EXPECT_EQ(resizeModeCaption(l), "Handles resize the video to fill");

    // The mode alone, without a reference, shows Resize.
    l.resizeMode = LayerResizeMode::crop;
    EXPECT_EQ(shownResizeMode(l), LayerResizeMode::resize);
    EXPECT_EQ(resizeModeCaption(l), "Handles resize the video to fill");
}

TEST(LayerEdits, ColorCorrectionResetLeavesTheChromaKey) {
    VideoLayer l;
    l.colorCorrection = {0.25, 1.5, 0.2, 90, 3000, -5, 0.4, 0.3, 0.8, 0.9};
    l.chromaKey = {true, {0.1, 0.9, 0.2, 1}, 0.6, 0.3, 0.2};
    const ChromaKeySettings key = l.chromaKey;

    resetColorCorrection(l);
    const ColorCorrection& c = l.colorCorrection;
    const double fields[] = {c.brightness, c.contrast,   c.saturation, c.hue,       c.temperature,
                             c.tint,       c.highlights, c.shadows,    c.sharpness, c.vignetteIntensity};
    const double neutral[] = {0, 1, 1, 0, 6500, 0, 1, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i], neutral[i]) << i;
    EXPECT_TRUE(c.isDefault());
    EXPECT_EQ(l.chromaKey, key);
}

TEST(LayerEdits, EffectsAreAddressedByID) {
    VideoLayer l;
    const Uuid first = addEffect(l, EffectType::blur);
    const Uuid second = addEffect(l, EffectType::blur);
    const Uuid third = addEffect(l, EffectType::glitch);
    ASSERT_EQ(l.effects.size(), 3u);
    EXPECT_NE(first, second);
    for (const VideoEffect& e : l.effects) {
        EXPECT_EQ(e.intensity, 1);
        EXPECT_TRUE(e.isEnabled);
    }
    EXPECT_EQ(l.effects[0].id, first);
    EXPECT_EQ(l.effects[1].type, EffectType::blur);
    EXPECT_EQ(l.effects[2].type, EffectType::glitch);

    EXPECT_TRUE(setEffectIntensity(l, second, 0.5));
    EXPECT_TRUE(setEffectEnabled(l, second, false));
    EXPECT_EQ(l.effects[1].intensity, 0.5);  // switched off, the intensity stays
    EXPECT_TRUE(setEffectEnabled(l, second, true));
    EXPECT_EQ(l.effects[1].intensity, 0.5);

    EXPECT_TRUE(removeEffect(l, first));
    ASSERT_EQ(l.effects.size(), 2u);
    EXPECT_EQ(l.effects[0].id, second);
    EXPECT_EQ(l.effects[1].id, third);

    // A row built before the removal still names the removed effect: nothing changes.
    const std::vector<VideoEffect> effects = l.effects;
    EXPECT_FALSE(setEffectIntensity(l, first, 0.1));
    EXPECT_FALSE(setEffectEnabled(l, first, false));
    EXPECT_FALSE(removeEffect(l, first));
    EXPECT_FALSE(removeEffect(l, Uuid::random()));
    EXPECT_FALSE(setEffectIntensity(l, third, std::nan("")));
    EXPECT_EQ(l.effects, effects);
}

TEST(LayerEdits, MaskOptions) {
    const char* names[] = {"None",    "Rectangle", "Circle", "Rounded", "Triangle",      "Heptagon", "Octagon",
                           "Nonagon", "Decagon",   "Rhombus", "Kite",   "Parallelogram", "Star 5",   "Star 6"};
    const auto& options = maskOptions();
    ASSERT_EQ(options.size(), std::size(names));
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(options[i].name, names[i]);
        // Choosing a cell highlights that cell and no earlier one.
        EXPECT_EQ(selectedMaskOption(options[i].shape), i) << names[i];
    }
}

TEST(LayerEdits, MaskSelectionNeedsEqualPayloads) {
    const std::pair<MaskShape, std::optional<std::size_t>> cases[] = {
        {MaskShape::roundedRectangle(20), 3},
        {MaskShape::roundedRectangle(12.6), std::nullopt},
        {MaskShape::roundedRectangle(20.0001), std::nullopt},
        {MaskShape::star(5), 12},
        {MaskShape::star(6), 13},
        {MaskShape::star(8), std::nullopt},
        {MaskShape::star(3), std::nullopt},
        {MaskShape::image({1, 2, 3}), std::nullopt},
        {MaskShape::squiggle({{0, 0}, {1, 0}, {0.5, 1}}), std::nullopt},
        {MaskShape(Kind::tarnBlob1), std::nullopt},
        {MaskShape(Kind::none), 0},
    };
    for (const auto& [mask, cell] : cases) EXPECT_EQ(selectedMaskOption(mask), cell) << mask.caseName();
}

}  // namespace
}  // namespace zelvo
