#include "compositor/ExportLayerInfo.h"
#include "compositor/MaskShapes.h"

#include <gtest/gtest.h>

#include <optional>

namespace zelvo {
namespace {

constexpr std::uint32_t kRed = 0xffff0000, kClear = 0;

Image solidSource(int w, int h, const Color& c = {1, 0, 0, 1}) {
    return Image::solid(c, {0, 0, double(w), double(h)});
}

std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

ExportLayerInfo camera(Point position, Size size) {
    ExportLayerInfo info;
    info.isScreen = false;
    info.layer.position = position;
    info.layer.size = size;
    return info;
}

TEST(MaskShapes, CornerRadiusRules) {
    EXPECT_FALSE(createMask(MaskShape(MaskShape::Kind::rectangle), {400, 200}, {}));
    EXPECT_FALSE(createMask(MaskShape(MaskShape::Kind::squiggle), {400, 200}, {0.5}));
    EXPECT_FALSE(createMask(MaskShape{}, {0, 200}, {0.5}));
    // Corner radius 1 on 400 x 200: the short sides are half circles.
    const auto pill = createMask(MaskShape(MaskShape::Kind::rectangle), {400, 200}, {1});
    ASSERT_TRUE(pill);
    EXPECT_EQ(alphaOf(pill->pixelAt(2, 2)), 0u);
    EXPECT_EQ(alphaOf(pill->pixelAt(100, 100)), 255u);
    EXPECT_EQ(alphaOf(pill->pixelAt(2, 100)), 255u);
    // A screen layer's content radius scaled to the output height wins over its own radius.
    const auto screen = createMask(MaskShape{}, {400, 200}, {0, true, 12, 1080, 540});
    ASSERT_TRUE(screen);
    EXPECT_EQ(alphaOf(screen->pixelAt(1, 1)), 0u);
    EXPECT_EQ(alphaOf(screen->pixelAt(12, 12)), 255u);
    // Sizes round up for the mask.
    EXPECT_EQ(createMask(MaskShape(MaskShape::Kind::circle), {100.2, 50.7}, {})->pixelBounds(),
              (PixelRect{0, 0, 101, 51}));
}

TEST(MaskShapes, FiguresStandUpright) {
    const auto triangle = createMask(MaskShape(MaskShape::Kind::triangle), {101, 100}, {});
    ASSERT_TRUE(triangle);
    EXPECT_EQ(alphaOf(triangle->pixelAt(50, 3)), 255u);  // apex at the top
    EXPECT_EQ(alphaOf(triangle->pixelAt(5, 3)), 0u);
    EXPECT_EQ(alphaOf(triangle->pixelAt(5, 97)), 255u);
    const auto star = createMask(MaskShape::star(5), {100, 100}, {});
    EXPECT_EQ(alphaOf(star->pixelAt(50, 93)), 255u);  // it stands on a tip straight below the centre
    EXPECT_EQ(alphaOf(star->pixelAt(50, 3)), 0u);
    const auto kite = createMask(MaskShape(MaskShape::Kind::kite), {100, 100}, {});
    EXPECT_EQ(alphaOf(kite->pixelAt(10, 40)), 255u);  // cross-bar 0.6 from the bottom
    EXPECT_EQ(alphaOf(kite->pixelAt(10, 60)), 0u);
}

TEST(Borders, SizesAndGradientFallbacks) {
    BorderSettings border;
    border.isEnabled = true;
    border.width = 10;
    const auto b = renderBorder(MaskShape{}, {200.9, 100.9}, 10, border, 0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->pixelBounds(), (PixelRect{0, 0, 200, 100}));
    EXPECT_EQ(b->pixelAt(5, 50), 0xffffffffu);  // on the outline (5, 5, 190, 90)
    EXPECT_EQ(b->pixelAt(100, 50), 0u);
    border.style = BorderSettings::BorderStyle::gradient;
    border.gradientColors = {{0, 0, 1, 1}};
    const auto ellipse = renderBorder(MaskShape{}, {200, 100}, 10, border, 0, 0);
    EXPECT_EQ(ellipse->pixelAt(100, 5), 0xff0000ffu);  // one colour: an ellipse in it
    EXPECT_EQ(ellipse->pixelAt(5, 5), 0u);
    // A ring border carries its opacity once.
    border.gradientColors = {{1, 0, 0, 1}, {1, 0, 0, 1}};
    border.opacity = 0.5;
    const auto ring = renderBorder(MaskShape(MaskShape::Kind::circle), {100, 100}, 10, border, 0, 0);
    EXPECT_NEAR(double(alphaOf(ring->pixelAt(50, 5))), 128, 15);  // not 64
}

// The border runs along the mask the picture is cut to at that time, the keyframed one included,
// with the same corner radius.
TEST(LayerRender, TheBorderFollowsTheMaskThatHolds) {
    auto info = camera({0.5, 0.5}, {1, 1});
    info.layer.border.isEnabled = true;
    info.layer.border.width = 6;
    info.layer.border.color = {0, 0, 1, 1};
    info.layer.mask = MaskShape(MaskShape::Kind::rectangle);
    info.layer.cornerRadius = 0.2;
    const Image source = solidSource(200, 100);
    const auto blue = [](std::uint32_t p) { return (p & 0xff) > 200 && ((p >> 16) & 0xff) < 60; };
    // Own mask: a rounded rectangle, bordered along its straight top edge.
    const Image own = info.render(source, {200, 100}, nullptr, 0);
    EXPECT_TRUE(blue(own.pixelAt(100, 2)));
    EXPECT_EQ(alphaOf(own.pixelAt(1, 1)), 0u);
    // Keyframed to a circle: cut to the circle, and bordered along it, not along the rectangle.
    ViewKeyframe::LayerState ov{{0.5, 0.5}, {1, 1}, 0, true, 1, MaskShape(MaskShape::Kind::circle)};
    const Image keyed = info.render(source, {200, 100}, &ov, 0);
    EXPECT_TRUE(blue(keyed.pixelAt(100, 2)));   // the circle's top
    EXPECT_EQ(alphaOf(keyed.pixelAt(20, 2)), 0u);  // outside it, where the rectangle's border ran
    EXPECT_EQ(alphaOf(keyed.pixelAt(10, 50)), 0u);
    EXPECT_EQ(keyed.pixelAt(100, 50), kRed);
    // Keyframed to no corner radius: the rectangle's corner is square, its border too.
    ViewKeyframe::LayerState square{{0.5, 0.5}, {1, 1}, 0, true, 1, MaskShape(MaskShape::Kind::rectangle)};
    EXPECT_TRUE(blue(info.render(source, {200, 100}, &square, 0).pixelAt(2, 2)));
}

// Only a camera offers the green screen, so only a camera is keyed.
TEST(LayerRender, OnlyACameraIsKeyed) {
    for (const bool screen : {false, true}) {
        SCOPED_TRACE(screen);
        auto info = camera({0.5, 0.5}, {1, 1});
        info.isScreen = screen;
        info.layer.chromaKey.isEnabled = true;
        info.layer.chromaKey.color = {0, 1, 0, 1};
        const Image out = info.render(solidSource(64, 36, {0, 1, 0, 1}), {64, 36}, nullptr, 0);
        EXPECT_EQ(alphaOf(out.pixelAt(32, 18)), screen ? 255u : 0u);
    }
}

TEST(LayerRender, FitPaddingAndPlacement) {
    // 1920 x 1080 source at size (0.5, 0.5) on 192 x 108: scaled to fill 96 x 54 exactly, centred.
    const auto info = camera({0.5, 0.5}, {0.5, 0.5});
    const Image out = info.render(solidSource(1920, 1080), {192, 108}, nullptr, 0);
    EXPECT_EQ(out.pixelBounds(), (PixelRect{48, 27, 96, 54}));
    EXPECT_EQ(out.pixelAt(96, 54), kRed);

    auto padded = camera({0, 0}, {1, 1});
    padded.contentPadding = 0.05;
    padded.layer.padding = 0.1;
    const Image corner = padded.render(solidSource(100, 100), {200, 100}, nullptr, 0);
    // The box is 0.72 of the layer, centred on the frame's top-left corner.
    EXPECT_NEAR(corner.extent().width(), 144, 1e-6);
    EXPECT_NEAR(corner.extent().x(), -72, 1e-6);
}

TEST(LayerRender, OverrideOpacityMirrorAndCrop) {
    // The keyframed state stands in place of the layer's own opacity and visibility (the editor
    // writes the state at its playhead into the layer: a product would count it twice).
    struct Case {
        double layerOpacity;
        std::optional<double> keyframed;
        double alpha;
    };
    for (const Case c : {Case{0.5, 0.5, 0.5}, Case{0.5, 1.0, 1.0}, Case{1.0, 0.25, 0.25}, Case{0.5, {}, 0.5}}) {
        SCOPED_TRACE(c.layerOpacity);
        auto info = camera({0.5, 0.5}, {0.5, 0.5});
        info.layer.opacity = c.layerOpacity;
        ViewKeyframe::LayerState ov{{0.5, 0.5}, {0.5, 0.5}, 0, true, c.keyframed.value_or(1), {}};
        const Image faded = info.render(solidSource(192, 108), {192, 108}, c.keyframed ? &ov : nullptr, 0);
        EXPECT_NEAR(double(alphaOf(faded.pixelAt(96, 54))), 255 * c.alpha, 1.5);
    }
    auto info = camera({0.5, 0.5}, {0.5, 0.5});
    ViewKeyframe::LayerState ov{{0.5, 0.5}, {0.5, 0.5}, 0, false, 1, {}};
    info.layer.isVisible = true;
    EXPECT_TRUE(info.render(solidSource(192, 108), {192, 108}, &ov, 0).isEmpty());
    ov.isVisible = true;
    info.layer.isVisible = false;
    EXPECT_FALSE(info.render(solidSource(192, 108), {192, 108}, &ov, 0).isEmpty());
    EXPECT_TRUE(info.render(solidSource(192, 108), {192, 108}, nullptr, 0).isEmpty());

    // Left half red, right half blue; mirrored, blue comes first.
    const Image halves = solidSource(96, 108).composited(solidSource(192, 108, {0, 0, 1, 1}));
    auto mirrored = camera({0.5, 0.5}, {1, 1});
    mirrored.layer.mirrorHorizontally = true;
    const Image m = mirrored.render(halves, {192, 108}, nullptr, 0);
    EXPECT_EQ(m.pixelAt(10, 54), 0xff0000ffu);
    EXPECT_EQ(m.pixelAt(180, 54), kRed);

    // A larger crop reference shows the top-left part at anchor (0, 0).
    auto cropped = camera({0.5, 0.5}, {0.5, 0.5});
    cropped.layer.cropReferenceSize = Size{1, 1};
    cropped.layer.anchorPoint = {0, 0};
    const Image c = cropped.render(halves, {192, 108}, nullptr, 0);
    EXPECT_EQ(c.pixelBounds(), (PixelRect{48, 27, 96, 54}));
    EXPECT_EQ(c.pixelAt(140, 70), kRed);  // the left half of the picture fills the box
}

TEST(LayerRender, ShadowKeepsItsOffsetAndRotationTurnsTheLayer) {
    auto info = camera({0.5, 0.5}, {0.25, 0.25});
    info.layer.shadow.isEnabled = true;
    info.layer.shadow.radius = 0;
    info.layer.shadow.opacity = 1;
    info.layer.shadow.offsetX = 10;
    info.layer.shadow.offsetY = 10;
    info.layer.shadow.color = {0, 0, 0, 0.1};  // its alpha is not used
    const Image out = info.render(solidSource(192, 108), {192, 108}, nullptr, 0);
    // Box (72, 40.5, 48, 27); the shadow lies fully 10 px right and down.
    EXPECT_EQ(out.pixelAt(125, 70), 0xff000000u);
    EXPECT_EQ(out.pixelAt(100, 54), kRed);

    auto turned = camera({0.5, 0.5}, {0.5, 0.1});
    turned.layer.rotation = 90;
    const Image r = turned.render(solidSource(192, 108), {192, 108}, nullptr, 0);
    EXPECT_EQ(r.pixelAt(96, 30), kRed);  // now tall
    EXPECT_EQ(r.pixelAt(130, 54), kClear);
}

TEST(LayerRender, PartsMadeAheadOfTheFirstFrameAreTheOnesItWouldMake) {
    // Drawn in place and, turned, through the general path: a masked, bordered, shadowed camera.
    for (const double rotation : {0.0, 30.0}) {
        auto info = camera({0.4, 0.6}, {0.5, 0.5});
        info.layer.mask = MaskShape::roundedRectangle(12);
        info.layer.cornerRadius = 12;
        info.layer.rotation = rotation;
        info.layer.border.isEnabled = true;
        info.layer.border.width = 4;
        info.layer.shadow.isEnabled = true;
        info.layer.shadow.radius = 6;
        info.layer.shadow.opacity = 0.6;
        info.layer.shadow.offsetX = 5;
        const Image source = solidSource(320, 180).composited(solidSource(640, 360, {0, 0, 1, 1}));
        const Size frame{192, 108};
        const Image expected = info.render(source, frame, nullptr, 0);

        auto prepared = info;
        prepared.partCache = makeLayerPartCache();
        prepared.prepareParts(frame, nullptr, 0);
        const Image drawn = prepared.render(source, frame, nullptr, 0);
        ASSERT_EQ(drawn.pixelBounds(), expected.pixelBounds()) << rotation;
        const PixelRect b = expected.pixelBounds();
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x)
                ASSERT_EQ(drawn.pixelAt(x, y), expected.pixelAt(x, y)) << rotation << " " << x << "," << y;
    }
}

TEST(ColorCorrection, SaturationTemperatureAndNeutralTint) {
    ColorCorrection grey;
    grey.saturation = 0;
    const Image g = applyColorCorrection(grey, solidSource(4, 4));
    const Color c = Color::fromPremultipliedArgb(g.pixelAt(1, 1));
    EXPECT_NEAR(c.red, c.green, 0.01);
    EXPECT_NEAR(c.green, c.blue, 0.01);
    ColorCorrection warm;
    warm.temperature = 10000;
    const Color w = Color::fromPremultipliedArgb(
        applyColorCorrection(warm, solidSource(4, 4, {0.5, 0.5, 0.5, 1})).pixelAt(1, 1));
    EXPECT_NEAR(w.red, 0.575, 0.01);
    EXPECT_NEAR(w.blue, 0.41, 0.01);
}

TEST(Shadows, GradientNeedsTwoColoursAndSolidCrop) {
    ShadowSettings s;
    s.gradientColors = {{1, 0, 0, 1}};
    EXPECT_TRUE(renderGradientShadow(s, std::nullopt, 200, 100).isEmpty());
    s.gradientColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    s.radius = 0;
    s.offsetY = 0;
    s.opacity = 1;
    const Image ring = renderGradientShadow(s, std::nullopt, 200, 100);
    EXPECT_GT((ring.pixelAt(195, 50) >> 16) & 0xff, 200u);  // red to the right
    EXPECT_GT(ring.pixelAt(5, 50) & 0xff, 200u);            // blue to the left
    s.radius = 10;
    // Cropped to the box grown by 4 r; the blur itself reaches 3 r.
    const Rect e = renderSolidShadow(s, std::nullopt, 200, 100).extent();
    EXPECT_EQ(e.intersection({-40, -40, 280, 180}), e);
    EXPECT_EQ(e, (Rect{-30, -30, 260, 160}));
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(LayerRender, SkewTiltsLikeTheCanvas) {
    // A 400 x 300 box on a canvas as tall as the frame: skew X 1 keeps the left edge and draws the
    // right edge at about 277 points, 240 high.
    ExportLayerInfo info;
    info.isScreen = false;
    info.layer.size = {0.5, 0.5};
    info.layer.skewX = 1;
    info.cornerRadiusReferenceHeight = 600;
    const Image out = info.render(Image::solid({1, 0, 0, 1}, {0, 0, 800, 600}), {800, 600}, nullptr, 0);
    EXPECT_EQ(out.pixelAt(202, 300), 0xffff0000u);
    EXPECT_EQ(out.pixelAt(470, 300), 0xffff0000u);
    EXPECT_EQ(out.pixelAt(485, 300), 0u);
    EXPECT_EQ(out.pixelAt(474, 380), 0xffff0000u);
    EXPECT_EQ(out.pixelAt(474, 400), 0u);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(LayerRender, EffectsAsTheEditorPreviewsThem) {
    const Image halves =
        Image::solid({1, 0, 0, 1}, {0, 0, 96, 108}).composited(Image::solid({0, 0, 1, 1}, {0, 0, 192, 108}));
    ExportLayerInfo info;
    info.isScreen = false;
    VideoEffect mirror;
    mirror.type = VideoEffect::EffectType::mirror;
    info.layer.effects = {mirror};
    EXPECT_EQ(info.render(halves, {192, 108}, nullptr, 0).pixelAt(10, 54), 0xff0000ffu);
    info.layer.mirrorHorizontally = true;  // the two flips cancel
    EXPECT_EQ(info.render(halves, {192, 108}, nullptr, 0).pixelAt(10, 54), 0xffff0000u);

    VideoEffect bloom;
    bloom.type = VideoEffect::EffectType::bloom;
    VideoEffect off = bloom;
    off.isEnabled = false;
    info.layer.mirrorHorizontally = false;
    info.layer.effects = {bloom, off};
    const Image grey = Image::solid(Color::grey(0.5), {0, 0, 192, 108});
    const Color c = Color::fromPremultipliedArgb(info.render(grey, {192, 108}, nullptr, 0).pixelAt(96, 54));
    EXPECT_NEAR(c.red, 0.7, 0.02);
}

}  // namespace
}  // namespace zelvo
