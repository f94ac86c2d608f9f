#include "compositor/BackgroundRenderer.h"
#include "compositor/TarnwickCompositor.h"
#include "platform/core/Error.h"
#include "platform/media/FramePool.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

const Size kSize{192, 108};

Image solid(const Color& c, double w = 192, double h = 108) { return Image::solid(c, {0, 0, w, h}); }

TarnwickInstructionInputs colourScene(double seconds = 10) {
    TarnwickInstructionInputs in;
    in.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(seconds)};
    in.background.type = BackgroundSettings::BackgroundType::color;
    in.background.color = {0, 1, 0, 1};
    in.cursorSettings.isVisible = false;
    return in;
}

ExportLayerInfo layer(std::int32_t track, bool isScreen, Point position, Size size) {
    ExportLayerInfo info;
    info.trackID = track;
    info.isScreen = isScreen;
    info.layer.position = position;
    info.layer.size = size;
    return info;
}

TEST(Background, ColourGradientAndFallbacks) {
    BackgroundSettings bg;
    bg.type = BackgroundSettings::BackgroundType::gradient;
    bg.gradientColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    const Image g = renderBackground(bg, std::nullopt, 0, kSize, 0);
    EXPECT_EQ(g.pixelAt(0, 0), 0xffff0000u);
    EXPECT_EQ(g.pixelAt(191, 107), 0xff0000ffu);
    bg.gradientColors = {};
    EXPECT_EQ(renderBackground(bg, std::nullopt, 0, kSize, 0).pixelAt(5, 5),
              (Color{0.1, 0.1, 0.1, 1}.premultipliedArgb()));
    bg.type = BackgroundSettings::BackgroundType::wallpaper;
    EXPECT_EQ(renderBackground(bg, std::nullopt, 0, kSize, 0).pixelAt(0, 0),
              (Color{0.1, 0.15, 0.35, 1}.premultipliedArgb()));
    // An image covers the frame (1000 x 500 on 192 x 108: scaled by 0.216, sides cut) and a blur keeps
    // the edges opaque.
    const Image wide = solid({1, 1, 0, 1}, 1000, 500);
    const Image covered = renderBackground(bg, wide, 10, kSize, 0);
    EXPECT_EQ(covered.pixelAt(0, 0) >> 24, 255u);
    EXPECT_EQ(covered.pixelAt(191, 107) >> 24, 255u);
}

TEST(Compositor, LayersHiddenRangesAndFade) {
    auto in = colourScene();
    auto screen = layer(1, true, {0.5, 0.5}, {0.5, 0.5});
    screen.hiddenRanges = {{2, 3}};
    in.layerInfos = {screen};
    in.fadeOutDuration = 1.5;
    const TarnwickInstruction ins(in);
    const SourceFrames sources{{1, solid({1, 0, 0, 1})}};
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 1).pixelAt(96, 54), 0xffff0000u);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 2).pixelAt(96, 54), 0xff00ff00u);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 3).pixelAt(96, 54), 0xff00ff00u);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, {}, kSize, 1).pixelAt(96, 54), 0xff00ff00u);
    // Fade: none at 8.5 s, half at 9.25 s, black at 10 s.
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 8.5).pixelAt(5, 5), 0xff00ff00u);
    EXPECT_NEAR(
        double((TarnwickCompositor::compositeFrame(ins, sources, kSize, 9.25).pixelAt(5, 5) >> 8) & 0xff),
        127.5, 1.5);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 10).pixelAt(5, 5), 0xff000000u);
}

TEST(Compositor, ClickZoomMagnifiesScreenAndHoldsEveryCamera) {
    auto in = colourScene(20);
    in.cursorSettings.isVisible = true;
    in.cursorSettings.cameraCursorEnabled = false;
    in.cursorSettings.clickZoomScale = 2;
    in.cursorSettings.clickZoomDuration = 1;
    in.cursorSettings.clickZoomShrinkCamera = false;
    CursorEvent click;
    click.timestamp = 10;
    click.type.kind = CursorEvent::EventType::Kind::leftClick;
    click.position = {0.5, 0.5};
    in.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(1, click);
    in.layerInfos = {layer(1, true, {0.5, 0.5}, {0.5, 0.5}), layer(2, false, {0.1, 0.1}, {0.1, 0.1}),
                     layer(3, false, {0.9, 0.9}, {0.1, 0.1})};
    const TarnwickInstruction ins(in);
    const SourceFrames sources{{1, solid({1, 0, 0, 1})}, {2, solid({0, 0, 1, 1})}, {3, solid({1, 1, 1, 1})}};
    // Before the zoom the screen layer's box is 96 x 54 in the middle; in the zoom it doubles.
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 5).pixelAt(30, 54), 0xff00ff00u);
    const Image zoomed = TarnwickCompositor::compositeFrame(ins, sources, kSize, 10.3);
    EXPECT_EQ(zoomed.pixelAt(30, 54), 0xffff0000u);
    // Both camera layers stay where they are, unmagnified.
    EXPECT_EQ(zoomed.pixelAt(19, 11), 0xff0000ffu);
    EXPECT_EQ(zoomed.pixelAt(172, 97), 0xffffffffu);
}

TEST(Compositor, CloserCoversTheFrame) {
    auto in = colourScene();
    TarnwickInstruction ins(in);
    ins.setCloserOverlay(9, 4, kSize);
    const SourceFrames sources{{9, solid({1, 0, 1, 1}, 100, 100)}};
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 3.9).pixelAt(0, 0), 0xff00ff00u);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 4).pixelAt(0, 0), 0xffff00ffu);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(ins, sources, kSize, 4).pixelAt(191, 107), 0xffff00ffu);
}

TEST(Overlays, LogoPlacementAndVariants) {
    auto in = colourScene();
    in.background.color = {1, 1, 1, 1};  // bright
    in.logoOverlay = LogoOverlay{};
    in.logoOverlay->preset = LogoPosition::bottomRight;
    in.logoOverlay->size = 0.1;
    in.logoImage = solid({1, 0, 0, 1}, 50, 100);
    in.logoVariantSet = LogoVariantSet{};
    in.logoLightImage = solid({0, 0, 1, 1}, 50, 100);
    const TarnwickInstruction plain(in);
    // Fits a 19.2 px square centred at (176.64, 99.36): 9.6 x 19.2.
    const Image a = TarnwickCompositor::compositeFrame(plain, {}, kSize, 1);
    EXPECT_EQ(a.pixelAt(176, 97), 0xffff0000u);  // only a light variant on a bright frame: the plain logo
    EXPECT_EQ(a.pixelAt(168, 97), 0xffffffffu);
    in.logoDarkImage = solid({0, 1, 0, 1}, 50, 100);
    EXPECT_EQ(TarnwickCompositor::compositeFrame(TarnwickInstruction(in), {}, kSize, 1).pixelAt(176, 97),
              0xff00ff00u);
}

TEST(Compositor, CameraCursorModeShowsTheCameraOnlyInTheBubble) {
    auto in = colourScene();
    in.cursorSettings.isVisible = true;
    in.cursorSettings.cameraCursorEnabled = true;
    in.cursorSettings.cameraCursorSize = 3;  // 120 px at 1080 lines: 12 px here
    in.cursorSettings.cameraCursorDistance = 1;
    in.animationSettings.cursorStyle = AnimationSettings::CursorAnimationStyle::none;
    CursorEvent e;
    e.position = {0.25, 0.25};
    in.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(1, e);
    in.layerInfos = {layer(1, true, {0.5, 0.5}, {1, 1}), layer(2, false, {0.9, 0.9}, {0.1, 0.1})};
    const SourceFrames sources{{1, solid({1, 0, 0, 1})}, {2, solid({0, 0, 1, 1})}};
    const Image frame = TarnwickCompositor::compositeFrame(TarnwickInstruction(in), sources, kSize, 1);
    EXPECT_EQ(frame.pixelAt(172, 97), 0xffff0000u);  // no camera layer in its place
    // The bubble sits below and right of the cursor (48, 27): centre offset (25 s + d / 2) = 8.5 px.
    EXPECT_EQ(frame.pixelAt(56, 35), 0xff0000ffu);

    // With the cursor hidden there is neither cursor nor bubble, and the camera layer is drawn.
    in.cursorSettings.isVisible = false;
    const Image plain = TarnwickCompositor::compositeFrame(TarnwickInstruction(in), sources, kSize, 1);
    EXPECT_EQ(plain.pixelAt(56, 35), 0xffff0000u);
    EXPECT_EQ(plain.pixelAt(172, 97), 0xff0000ffu);
}

TEST(Compositor, SourcePicturesAreAskedForAtTheSizeTheirLayerDrawsThem) {
    // A 1920 x 1080 render: a screen over the whole frame, a camera box of 192 x 108 in the corner.
    // (The padded screen's box is 1709 x 962 of a 3840 x 2160 source cut to its proportions, in blocks
    // of two: 1919 x 1080.)
    struct Case {
        const char* name;
        void (*change)(TarnwickInstructionInputs&);
        std::int32_t track;
        int sourceWidth, sourceHeight;
        std::optional<DrawnPictureSize> expected;
    };
    const Case cases[] = {
        // 0.15 of the source: blocks of six averaged in the conversion, the rest sampled by the frame.
        {"camera past half", [](TarnwickInstructionInputs&) {}, 2, 1280, 720, DrawnPictureSize{213, 120}},
        {"padded screen past half", [](TarnwickInstructionInputs& in) { in.layerInfos[0].contentPadding = 0.055; },
         1, 3840, 2160, DrawnPictureSize{1919, 1080}},
        // A milder reduction, or none, is the frame's own resampling of the whole picture.
        {"camera within half", [](TarnwickInstructionInputs&) {}, 2, 320, 180, std::nullopt},
        {"screen enlarged", [](TarnwickInstructionInputs&) {}, 1, 1280, 720, std::nullopt},
        {"turned", [](TarnwickInstructionInputs& in) { in.layerInfos[1].layer.rotation = 10; }, 2, 1280, 720,
         std::nullopt},
        {"faded", [](TarnwickInstructionInputs& in) { in.layerInfos[1].layer.opacity = 0.5; }, 2, 1280, 720,
         std::nullopt},
        {"oriented source",
         [](TarnwickInstructionInputs& in) { in.layerInfos[1].preferredTransform = AffineTransform::rotation(1.5707963267948966); },
         2, 1280, 720, std::nullopt},
        {"one track, two layers",
         [](TarnwickInstructionInputs& in) { in.layerInfos.push_back(layer(2, false, {0.1, 0.1}, {0.2, 0.2})); },
         2, 1280, 720, std::nullopt},
        {"camera in the cursor bubble",
         [](TarnwickInstructionInputs& in) {
             in.cursorSettings.isVisible = true;
             in.cursorSettings.cameraCursorEnabled = true;
         },
         2, 1280, 720, std::nullopt},
        {"no such layer", [](TarnwickInstructionInputs&) {}, 7, 1280, 720, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = colourScene();
        in.layerInfos = {layer(1, true, {0.5, 0.5}, {1, 1}), layer(2, false, {0.9, 0.9}, {0.1, 0.1})};
        c.change(in);
        const auto instruction = std::make_shared<TarnwickInstruction>(in);
        const TarnwickCompositor compositor;
        const DrawnPictureQuery query{instruction.get(), c.track, MediaTime::fromSeconds(1), 1920, 1080,
                                      c.sourceWidth, c.sourceHeight};
        EXPECT_EQ(compositor.drawnSize(query), c.expected);
    }
}

TEST(Compositor, AnimatedGradientChangesFromFrameToFrame) {
    auto in = colourScene();
    in.background.type = BackgroundSettings::BackgroundType::gradient;
    in.background.gradientColors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    in.background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::flow;
    const TarnwickInstruction ins(in);
    const Image a = TarnwickCompositor::compositeFrame(ins, {}, kSize, 0);
    const Image b = TarnwickCompositor::compositeFrame(ins, {}, kSize, 2);
    bool differs = false;
    for (int x = 0; x < 192 && !differs; x += 8) differs = a.pixelAt(x, 54) != b.pixelAt(x, 54);
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.pixelAt(30, 30) >> 24, 255u);
}

class OtherInstruction : public VideoCompositionInstruction {
public:
    MediaTimeRange timeRange() const override { return {}; }
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const override { return {}; }
};

TEST(Compositor, RequestsRenderOrFailWithTheirCodes) {
    TarnwickCompositor compositor;
    const VideoCompositionRenderContext context{192, 108};
    const VideoCompositionRequest wrong(MediaTime::zero(), std::make_shared<OtherInstruction>(), {}, context);
    try {
        compositor.render(wrong);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), -1);
        EXPECT_EQ(e.description(), "Invalid instruction type");
    }
    auto ins = std::make_shared<TarnwickInstruction>(colourScene());
    const VideoCompositionRequest noBuffer(MediaTime::zero(), ins, {}, VideoCompositionRenderContext{0, 0});
    try {
        compositor.render(noBuffer);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), -2);
    }
    const auto out = compositor.render(VideoCompositionRequest(MediaTime::fromSeconds(1), ins, {}, context));
    EXPECT_EQ(out->pixel(10, 10), 0xff00ff00u);
}

TEST(Compositor, AReusedFrameBufferShowsNothingOfItsLastFrame) {
    // The output buffer is taken from the pool without clearing: every pixel must be drawn anew.
    auto in = colourScene();
    in.layerInfos = {layer(1, true, {0.5, 0.5}, {0.5, 0.5})};
    auto ins = std::make_shared<TarnwickInstruction>(in);
    auto pool = std::make_shared<FramePool>(192, 108, 1);
    pool->acquire()->fill(0x80123456u);  // back to the pool as it goes out of scope
    ASSERT_EQ(pool->idleCount(), 1u);
    std::map<std::int32_t, PixelBufferRef> frames;
    auto picture = PixelBuffer::create(64, 36);
    picture->fill(0xffff0000u);
    frames[1] = picture;
    TarnwickCompositor compositor;
    const auto reused =
        compositor.render(VideoCompositionRequest(MediaTime::fromSeconds(1), ins, frames, {192, 108, pool}));
    const auto fresh =
        compositor.render(VideoCompositionRequest(MediaTime::fromSeconds(1), ins, frames, {192, 108}));
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < 192; ++x) ASSERT_EQ(reused->pixel(x, y), fresh->pixel(x, y)) << x << "," << y;
    EXPECT_EQ(reused->pixel(96, 54), 0xffff0000u);
}

TEST(Compositor, AShadowFollowsItsLayerFromFrameToFrame) {
    // The background and the first layer's shadow are laid down together and kept: each frame must
    // still show the shadow where its layer is now, at the size asked for.
    auto in = colourScene();
    auto screen = layer(1, true, {0.3, 0.5}, {0.4, 0.4});
    screen.layer.shadow.isEnabled = true;
    screen.layer.shadow.radius = 4;
    screen.layer.shadow.opacity = 1;
    screen.layer.shadow.offsetX = 6;
    screen.layer.shadow.offsetY = 6;
    in.layerInfos = {screen};
    ViewKeyframe::LayerState state;
    state.position = {0.3, 0.5};
    state.size = {0.4, 0.4};
    ViewKeyframe here, moved;
    here.time = 0;
    here.layerStates[screen.layer.id] = state;
    moved.time = 5;
    state.position = {0.7, 0.5};
    moved.layerStates[screen.layer.id] = state;
    in.viewKeyframes = {here, moved};
    const TarnwickInstruction kept(in);
    const SourceFrames sources{{1, solid({1, 0, 0, 1})}};
    ASSERT_NE(TarnwickCompositor::compositeFrame(kept, sources, kSize, 1).pixelAt(40, 54),
              TarnwickCompositor::compositeFrame(kept, sources, kSize, 6).pixelAt(40, 54));
    const Size small{96, 54};
    for (const auto& [t, size] : std::vector<std::pair<double, Size>>{
             {1, kSize}, {6, kSize}, {1, kSize}, {1, small}, {6, small}, {6, kSize}}) {
        const Image frame = TarnwickCompositor::compositeFrame(kept, sources, size, t);
        const Image fresh = TarnwickCompositor::compositeFrame(TarnwickInstruction(in), sources, size, t);
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x)
                ASSERT_EQ(frame.pixelAt(x, y), fresh.pixelAt(x, y))
                    << t << " s, " << size.width << " wide, " << x << "," << y;
    }
}

// A layer is drawn only where the export has its picture: visible (by the keyframed state when one
// holds), inside the spans its clips place pictures in and outside its hidden ranges. A hidden
// screen layer keeps its share of the screen area, where the cursor is placed.
TEST(Compositor, ALayerIsDrawnOnlyWhereItsPictureIs) {
    struct Case {
        const char* name;
        bool visible;
        std::optional<bool> keyframed;
        double time;
        bool drawn;
    };
    const Case cases[] = {
        {"visible, inside its span", true, {}, 1.0, true},
        {"visible, at its span's end", true, {}, 2.0, false},
        {"visible, after its span", true, {}, 3.0, false},
        {"visible, in its hidden range", true, {}, 4.5, false},
        {"visible, in its second span", true, {}, 6.0, true},
        {"hidden", false, {}, 1.0, false},
        {"hidden, keyframed visible", false, true, 1.0, true},
        {"visible, keyframed hidden", true, false, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = colourScene();
        auto screen = layer(1, true, {0.25, 0.5}, {0.5, 1});
        screen.layer.isVisible = c.visible;
        screen.pictureSpans = std::vector<std::pair<double, double>>{{0, 2}, {4, 8}};
        screen.hiddenRanges = {{4, 5}};
        in.layerInfos = {screen};
        if (c.keyframed) {
            ViewKeyframe k;
            k.layerStates[screen.layer.id] = {{0.25, 0.5}, {0.5, 1}, 0, *c.keyframed, 1, {}};
            in.viewKeyframes = {k};
        }
        const TarnwickInstruction ins(in);
        const Image frame = TarnwickCompositor::compositeFrame(ins, {{1, solid({1, 0, 0, 1})}}, kSize, c.time);
        EXPECT_EQ(frame.pixelAt(48, 54), c.drawn ? 0xffff0000u : 0xff00ff00u);
        EXPECT_EQ(ins.screenUnionFrame(kSize, nullptr), (Rect{0, 0, 96, 108}));
    }
    // A record without a track (a layer whose movie the export never opens) asks for none.
    auto in = colourScene();
    in.layerInfos = {layer(0, true, {0.5, 0.5}, {1, 1}), layer(3, false, {0.9, 0.9}, {0.1, 0.1})};
    EXPECT_EQ(TarnwickInstruction(in).requiredSourceTrackIDs(), (std::vector<std::int32_t>{3}));
}

}  // namespace
}  // namespace zelvo
