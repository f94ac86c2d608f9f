// The hand-written document beside these tests holds each settings record as the file formats
// describe it, every field set; it must read into exactly these values, and they must read back
// equal after a write.

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "model/AnimationSettings.h"
#include "model/AudioPanelSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorSettings.h"
#include "model/ExportSettings.h"
#include "model/KeyboardOverlaySettings.h"
#include "model/Layout.h"
#include "model/LogoOverlay.h"
#include "model/ThumbnailSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/ViewKeyframe.h"

namespace zelvo {
namespace {

using testing::settingsFixture;

Uuid id(const char* text) { return *Uuid::fromString(text); }

template <class T>
void expectFixture(const char* key, const T& expected) {
    SCOPED_TRACE(key);
    const T read = fromJson<T>(settingsFixture().at(key));
    EXPECT_EQ(read, expected) << toJson(read).dump() << "\nexpected " << toJson(expected).dump();
    testing::expectRoundTrip(expected);
}

TEST(SettingsFixture, ExportSettings) {
    ExportSettings e;
    e.preset = ExportPreset::highQuality4K;
    e.format = VideoFormat::mov;
    e.resolution = {3840, 2160};
    e.frameRate = 29.97;
    e.videoBitrate = VideoBitrate::proRes422HQ;
    e.audioCodec = AudioCodec::alac;
    e.audioBitrate = 256000;
    e.outputURL = "/home/ada/Videos/Demo take.mov";
    e.includeAlpha = true;
    e.hdrEnabled = true;
    e.audioNormalize = false;
    e.ducking = {false, 0.25, 0.5, 2, -35.5, 0.1};
    expectFixture("exportSettings", e);
}

TEST(SettingsFixture, ViewKeyframeAndLayout) {
    const Uuid first = id("0A0B0C0D-0000-4000-8000-000000000001");
    ViewKeyframe k;
    k.id = id("6F1C2E4A-9B3D-4C5E-8F70-112233445566");
    k.time = 12.5;
    k.name = "Close-up";
    k.layerStates = {{first, {{0.25, 0.5}, {0.5, 0.5}, 8, true, 0.75, MaskShape(MaskShape::Kind::circle)}}};
    k.transitionDuration = 0.5;
    k.easing = ViewKeyframe::ViewEasing::easeInOut;
    expectFixture("viewKeyframe", k);

    Layout l;
    l.id = id("11111111-2222-4333-8444-555555555555");
    l.name = "Side by side";
    l.layerProperties = {{first, {{0.25, 0.5}, {0.5, 1}, 0}},
                         {id("0A0B0C0D-0000-4000-8000-000000000002"), {{0.75, 0.5}, {0.5, 1}, 12}}};
    l.thumbnail = Data{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    l.layerCount = 2;
    expectFixture("layout", l);
}

TEST(SettingsFixture, CursorSettingsInTheOlderForm) {
    const CursorSettings read = fromJson<CursorSettings>(settingsFixture().at("cursorSettings"));
    ASSERT_EQ(read.customSets.size(), 1u);
    CursorSettings expected;
    expected.isVisible = false;
    expected.scale = 1.5;
    expected.hideIfNotMoving = true;
    expected.clickHighlightColor = {0, 0.5, 1, 0.4};
    expected.clickEffect = "Ripple";
    expected.clickSound = "Soft Click";
    expected.clickZoomEasing = LayerAnimation::EasingType::spring;
    // "Outline" in red on black: a migrated copy of "minimal", selected over "neonBlue".
    CursorSet migrated = [] {
        CursorSettings s;
        s.selectedSetID = "minimal";
        return s.activeSet();
    }();
    migrated.id = read.customSets[0].id;
    migrated.name = "Migrated";
    migrated.isBuiltIn = false;
    for (CursorVariant* v : {&migrated.pointer, &migrated.iBeam, &migrated.handHover, &migrated.handClick}) {
        v->fillColor = {1, 0, 0, 1};
        v->strokeColor = {0, 0, 0, 1};
    }
    expected.customSets = {migrated};
    expected.selectedSetID = migrated.id;
    EXPECT_EQ(read, expected);

    // Every field set, and a custom set drawn from images.
    expected.cameraCursorEnabled = true;
    expected.alwaysUsePointerCursor = true;
    expected.hideIfNotMovingTimeout = 1.5;
    expected.loopCursorPosition = true;
    expected.clickZoomEnabled = false;
    expected.clickZoomScale = 2.25;
    expected.clickZoomDuration = 1.0;
    expected.customCursorImageData = Data{1, 2, 3};
    expected.clickZoomShrinkCamera = false;
    expected.clickZoomCameraShrinkScale = 0.75;
    expected.clickHighlightEnabled = true;
    expected.clickHighlightRadius = 12;
    expected.cameraCursorHideOnExit = true;
    expected.cameraCursorSize = 3;
    expected.cameraCursorDistance = 2;
    expected.touchCursorMode = true;
    expected.customSets[0].handClick.kind = CursorVariantKind::custom;
    expected.customSets[0].handClick.customImageData = Data{9, 8, 7};
    expected.customSets[0].iBeam.kind = CursorVariantKind::sfSymbol;
    expected.customSets[0].iBeam.sfSymbolName = "character.cursor.ibeam";
    testing::expectRoundTrip(expected);
}

TEST(SettingsFixture, Captions) {
    TranscriptionSegment s;
    s.id = id("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF");
    s.text = "Hello world";
    s.startTime = 12;
    s.duration = 1.25;
    s.words = {{id("A1B2C3D4-E5F6-4711-8899-000000000001"), "Hello", 12, 0.5},
               {id("A1B2C3D4-E5F6-4711-8899-000000000002"), "world", 12.75, 0.5}};
    TranscriptionStyle& st = s.style;
    st.fontName = "Inter";
    st.fontSize = 40;
    st.fontWeight = "Semibold";
    st.textColor = {1, 1, 1, 1};
    st.highlightColor = {0.2, 0.9, 0.3, 1};
    st.backgroundColor = {0, 0, 0, 0.5};
    st.backgroundOpacity = 0.4;
    st.position = {0.5, 0.1};
    st.maxWidth = 0.6;
    st.maxWordsPerLine = 5;
    st.alignment = CaptionAlignment::leading;
    st.style = TranscriptionStyle::CaptionStyle::pill;
    st.isKaraokeEnabled = false;
    st.karaokeMode = TranscriptionStyle::KaraokeMode::progressive;
    expectFixture("transcriptionSegment", s);
}

TEST(SettingsFixture, BackgroundLogoAndCloser) {
    BackgroundSettings b;
    b.type = BackgroundSettings::BackgroundType::gradient;
    b.color = {0.2, 0.2, 0.2, 1};
    b.gradientColors = {{1, 0, 0.5, 1}, {0.1, 0.1, 0.9, 1}, {0, 0, 0, 1}};
    b.imageURL = "/usr/share/backgrounds/one.png";
    b.backgroundBlur = 4;
    b.contentPadding = 0.08;
    b.contentCornerRadius = 20;
    b.contentShadowOpacity = 0.5;
    b.contentShadowRadius = 30;
    b.animatedGradient = BackgroundSettings::AnimatedGradientStyle::waves;
    expectFixture("background", b);

    LogoOverlay o;
    o.id = id("99999999-8888-4777-8666-555555555555");
    o.imageURL = "/home/ada/logo.png";
    o.imageData = Data{1, 2, 3};
    o.preset = LogoPosition::bottomLeft;
    o.size = 0.12;
    o.opacity = 0.8;
    o.activeSetID = id("12345678-90AB-4CDE-8F01-234567890ABC");
    o.autoSwitch = false;
    expectFixture("logoOverlay", o);

    const std::vector<LogoVariantSet> sets{
        {id("12345678-90AB-4CDE-8F01-234567890ABC"), "Acme", Data{4, 5, 6}, Data{7, 8, 9}, Data{10, 11, 12},
         false},
        {id("12345678-90AB-4CDE-8F01-234567890ABD"), "Bundled", std::nullopt, std::nullopt, std::nullopt,
         true},
    };
    expectFixture("logoSets", sets);

    CloserSettings c;
    c.isEnabled = true;
    c.videoURL = "/home/ada/closer.mov";
    expectFixture("closerSettings", c);
    c.videoData = Data{0, 0, 0, 0x18};
    c.fadeToBlack = false;
    testing::expectRoundTrip(c);
}

TEST(SettingsFixture, OpeningSlide) {
    ThumbnailSettings t;
    t.isEnabled = true;
    t.mode = ThumbnailSettings::ThumbnailMode::uploadedImage;
    t.frameTime = 4.5;
    t.frameCaptureSource = ThumbnailSettings::FrameCaptureSource::camera;
    t.imageData = Data{0xFF, 0xD8, 0xFF, 0xE0};
    t.overlayText = "Release notes";
    t.textFontSize = 90;
    t.textFontName = "Helvetica Neue Light";
    t.textFontWeight = "light";
    t.textColor = {0.9, 0.9, 0.9, 0.85};
    t.textPreset = ThumbnailSettings::TextPresetName::subtitle;
    t.stillDuration = 5;
    t.textPosition = {0.5, 0.25};
    t.imageTextEnabled = true;
    t.textAlignment = CaptionAlignment::trailing;
    expectFixture("thumbnailSettings", t);

    t.frameImageData = Data{0xFF, 0xD8};
    t.backgroundBlur = 1.25;
    t.fadeDuration = 4;
    t.videoURL = "/home/ada/intro.mp4";
    t.videoDuration = 6;
    testing::expectRoundTrip(t);
}

TEST(SettingsFixture, SmallSettings) {
    AnimationSettings a;
    a.screenStyle = AnimationSettings::ScreenAnimationStyle::focused;
    a.cursorStyle = AnimationSettings::CursorAnimationStyle::rapid;
    a.motionBlur = 0.5;
    a.motionBlurAngle = 45;
    a.motionBlurSamples = 16;
    a.cursorSmoothingLevel = 0.8;
    expectFixture("animationSettings", a);

    AudioPanelSettings p;
    p.muteMicrophone = true;
    p.improveAudio = true;
    p.selectedGenre = "Lo-fi";
    expectFixture("audioSettings", p);

    KeyboardOverlaySettings k;
    k.isEnabled = true;
    k.showRegularKeys = false;
    k.style = KeyboardOverlaySettings::OverlayStyle::floating;
    k.position = KeyboardOverlaySettings::OverlayPosition::topCenter;
    k.fontSize = 24;
    k.opacity = 0.9;
    k.textColor = {1, 1, 0, 1};
    k.displayDuration = 1.5;
    expectFixture("keyboardOverlaySettings", k);
}

}  // namespace
}  // namespace zelvo
