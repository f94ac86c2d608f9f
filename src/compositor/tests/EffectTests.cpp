#include "compositor/ChromaKey.h"
#include "compositor/CursorRenderer.h"
#include "compositor/ExportLayerInfo.h"
#include "compositor/LayerEffects.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

Image solid(const Color& c, double w, double h) { return Image::solid(c, {0, 0, w, h}).rendered(); }

std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 0xff; }

TEST(Effects, SeedsStayWithinTheirStepAndRepeat) {
    EXPECT_EQ(videoEffectSeed(1.0, 0.1), videoEffectSeed(1.05, 0.1));
    EXPECT_NE(videoEffectSeed(1.0, 0.1), videoEffectSeed(1.1, 0.1));
    for (double t : {-3.0, 0.0, 7.3, 1e6}) {
        EXPECT_GE(videoEffectSeed(t, 0.15), 0);
        EXPECT_LT(videoEffectSeed(t, 0.15), 10000);
    }
    EXPECT_EQ(videoEffectSeed(std::nan(""), 0.1), 0);
}

TEST(Effects, NoiseCellsFollowTheirHash) {
    // Over a clear picture the overlay shows its own colour and alpha.
    const Image clear = Image::solid(Color::clear(), {0, 0, 40, 40});
    const Image noise = noiseOverlaid(clear, 1, false, 0, 1);
    EXPECT_EQ(noise.pixelAt(1, 1), 0u);  // cell (0, 0): n = 0
    // Cell (row 0, column 1): n = 7919, red 15/31, green 23/31, blue 7/31, alpha 0.0604.
    const std::uint32_t p = noise.pixelAt(5, 1);
    EXPECT_NEAR(double(p >> 24), 0.0604 * 255, 1);
    EXPECT_NEAR(double(channel(p, 16)), 0.0604 * 15 / 31 * 255, 1);
    EXPECT_NEAR(double(channel(p, 8)), 0.0604 * 23 / 31 * 255, 1);
    EXPECT_NEAR(double(channel(p, 0)), 0.0604 * 7 / 31 * 255, 1);
    // Film grain is white; at two pixels a point the cells are 8 pixels wide.
    const std::uint32_t grain = noiseOverlaid(clear, 1, true, 0, 2).pixelAt(9, 1);
    EXPECT_EQ(channel(grain, 16), channel(grain, 0));
    EXPECT_EQ(noiseOverlaid(clear, 1, true, 0, 2).pixelAt(7, 1), 0u);
}

TEST(Effects, ScanlinesAndGlitchBars) {
    const Image white = solid(Color::white(), 20, 10);
    const Image lines = scanlinesOverlaid(white, 1, 1);
    for (int y = 0; y < 10; ++y) {
        const bool line = y % 3 == 0;
        EXPECT_EQ(channel(lines.pixelAt(4, y), 16), line ? 153u : 255u) << y;  // 40 % black
    }
    // Seed 0 and intensity 1: bar 0 spans x from -20 to 80 at the top, 8 % of the height high.
    const Image black = solid(Color::black(), 100, 100);
    const Image glitch = glitchOverlaid(black, 1, 0, 1);
    EXPECT_NEAR(double(channel(glitch.pixelAt(50, 2), 0)), 0.3 * 255, 2);
    EXPECT_EQ(glitch.pixelAt(90, 2), 0xff000000u);
    EXPECT_EQ(glitch.pixelAt(50, 50), 0xff000000u);
    EXPECT_EQ(glitchOverlaid(black, 0, 0, 1).pixelAt(50, 1), 0xff000000u);  // alpha 0
}

TEST(Effects, ListAppliesEnabledEffectsInOrder) {
    const Image white = solid(Color::white(), 20, 12);
    VideoEffect lines{Uuid::random(), VideoEffect::EffectType::scanlines, 1, true};
    EXPECT_EQ(channel(applyLayerEffects({lines}, white, 1, 0).pixelAt(3, 0), 16), 153u);
    lines.isEnabled = false;
    EXPECT_EQ(applyLayerEffects({lines}, white, 1, 0).pixelAt(3, 0), 0xffffffffu);
    // A later mirror flips what the scanlines drew as well.
    const Image half = Image::solid(Color::black(), {0, 0, 10, 12}).composited(white).rendered();
    VideoEffect mirror{Uuid::random(), VideoEffect::EffectType::mirror, 1, true};
    EXPECT_EQ(applyLayerEffects({mirror}, half, 1, 0).pixelAt(15, 5), 0xff000000u);
}

TEST(ChromaKey, KeysGreenKeepsOthersAndTakesOutSpill) {
    ChromaKeySettings key;
    key.isEnabled = true;
    EXPECT_NEAR(chromaKeyDistance(key.color, 0, 1, 0), 0, 1e-12);
    const Image green = solid({0, 1, 0, 1}, 4, 4);
    EXPECT_EQ(applyChromaKey(key, green).pixelAt(1, 1), 0u);
    const Image grey = solid({0.5, 0.5, 0.5, 1}, 4, 4);
    EXPECT_EQ(applyChromaKey(key, grey).pixelAt(1, 1), grey.pixelAt(1, 1));
    // A greenish grey on the soft edge: partly transparent, its green pulled halfway to the others.
    const std::uint32_t edge = applyChromaKey(key, solid({0.4, 0.6, 0.4, 1}, 4, 4)).pixelAt(1, 1);
    const double a = (edge >> 24) / 255.0;
    EXPECT_NEAR(a, (chromaKeyDistance(key.color, 0.4, 0.6, 0.4) - 0.35) / 0.1, 0.01);
    EXPECT_NEAR(channel(edge, 8) / 255.0 / a, 0.5, 0.01);
    key.isEnabled = false;
    EXPECT_EQ(applyChromaKey(key, green).pixelAt(1, 1), 0xff00ff00u);

    // On a layer the keyed camera lets what lies below show through.
    ExportLayerInfo camera;
    camera.isScreen = false;
    camera.layer.chromaKey.isEnabled = true;
    const Image layer = camera.render(solid({0, 1, 0, 1}, 192, 108), {192, 108}, nullptr, 0);
    EXPECT_EQ(layer.pixelAt(96, 54), 0u);
}

CursorEvent sample(double t, Point p,
                   CursorEvent::EventType::Kind kind = CursorEvent::EventType::Kind::move) {
    CursorEvent e;
    e.timestamp = t;
    e.position = p;
    e.type.kind = kind;
    return e;
}

TEST(Cursor, VelocityDirectionAndMotionBlur) {
    const std::vector fast{sample(0, {0.2, 0.5}), sample(0.1, {0.7, 0.5})};
    EXPECT_DOUBLE_EQ(cursorVelocity(fast, 0.05), 1.0);
    const std::vector slow{sample(0, {0.2, 0.5}), sample(0.6, {0.7, 0.5})};
    EXPECT_DOUBLE_EQ(cursorVelocity(slow, 0.05), 0.0);
    EXPECT_DOUBLE_EQ(cursorVelocity(fast, 0.2), 0.0);  // after the last event
    const std::vector unknown{sample(0, {0.2, 0.5}), sample(0.1, {-1, -1})};
    EXPECT_DOUBLE_EQ(cursorVelocity(unknown, 0.05), 0.0);
    // Direction in frame pixels: straight down the frame is +pi/2 whatever the area's shape.
    const std::vector down{sample(0, {0.5, 0.2}), sample(0.1, {0.5, 0.6})};
    EXPECT_NEAR(cursorDirection(down, 0.05, {0, 0, 1920, 1080}), std::acos(0.0), 1e-12);
    const std::vector diagonal{sample(0, {0.2, 0.2}), sample(0.1, {0.3, 0.3})};
    EXPECT_NEAR(cursorDirection(diagonal, 0.05, {0, 0, 200, 100}), std::atan2(10.0, 20.0), 1e-12);

    const Rect area{0, 0, 1920, 1080};
    CursorSettings settings;
    const Image sharp = renderCursor(fast, settings, 0.05, area, {1920, 1080});
    const Image smeared = renderCursor(fast, settings, 0.05, area, {1920, 1080}, {1, {}});
    EXPECT_GT(smeared.extent().width(), sharp.extent().width() + 20);  // r = 15 each way, then a blur
    EXPECT_EQ(renderCursor(slow, settings, 0.05, area, {1920, 1080}, {1, {}}).extent(),
              renderCursor(slow, settings, 0.05, area, {1920, 1080}).extent());
}

TEST(Cursor, TouchPointDiscRippleAndTrail) {
    using Kind = CursorEvent::EventType::Kind;
    TouchVisualizationSettings touch;
    touch.size = 40;
    touch.color = {1, 1, 1, 1};
    touch.fillOpacity = 0.5;
    touch.strokeWidth = 2;
    touch.trailWidth = 10;
    const Rect area{0, 0, 1920, 1080};
    const Size frame{1920, 1080};
    CursorSettings settings;
    settings.touchCursorMode = true;
    settings.hideIfNotMoving = true;
    settings.hideIfNotMovingTimeout = 0.1;  // never hides a touch point

    const std::vector click{sample(0, {0.5, 0.5}), sample(1, {0.5, 0.5}, Kind::leftClick)};
    const Image rippled = renderCursor(click, settings, 1.2, area, frame, {0, touch});
    EXPECT_NEAR(double(rippled.pixelAt(960 + 10, 540) >> 24), 0.5 * 255, 3);  // the disc's fill
    // Ripple of radius 20 x (1 + 1.8 x 0.5) = 38 at alpha 0.45.
    EXPECT_NEAR(double(rippled.pixelAt(960 + 38, 540) >> 24), 0.45 * 255, 25);
    EXPECT_EQ(rippled.pixelAt(960 + 30, 540) >> 24, 0u);
    EXPECT_EQ(renderCursor(click, settings, 1.5, area, frame, {0, touch}).pixelAt(960 + 38, 540) >> 24, 0u);

    // Trail from the press to the cursor: the older segment fainter than the newer.
    const std::vector drag{sample(0, {0.1, 0.5}), sample(0.1, {0.2, 0.5}),
                           sample(0.2, {0.3, 0.5}, Kind::leftClick), sample(0.3, {0.4, 0.5}),
                           sample(0.4, {0.5, 0.5})};
    touch.showRipple = false;
    const Image trail = renderTouchCursor(drag, touch, 0.45, area, frame);
    const double older = trail.pixelAt(int(0.35 * 1920), 540) >> 24;
    const double newer = trail.pixelAt(int(0.45 * 1920 - 40), 540) >> 24;
    EXPECT_NEAR(older, 0.35 * 255, 6);
    EXPECT_NEAR(newer, 0.7 * 255, 6);
    EXPECT_EQ(trail.pixelAt(int(0.25 * 1920), 540) >> 24, 0u);  // nothing before the press
    auto released = drag;
    released.push_back(sample(0.42, {0.5, 0.5}, Kind::leftRelease));
    EXPECT_EQ(renderTouchCursor(released, touch, 0.45, area, frame).pixelAt(int(0.35 * 1920), 540) >> 24, 0u);
}

}  // namespace
}  // namespace zelvo
