// Every record of the project file, the preset file and the preference blobs, read by its own rule:
// a lenient record gives each missing or null key its default, a strict one names the key it lacks.
// Under both a present value of the wrong kind fails at its key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "model/AnimationSettings.h"
#include "model/AudioPanelSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorSettings.h"
#include "model/ExportSettings.h"
#include "model/KeyboardOverlaySettings.h"
#include "model/LayerLook.h"
#include "model/Layout.h"
#include "model/LogoOverlay.h"
#include "model/ThumbnailSettings.h"
#include "model/TouchVisualizationSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/VideoLayer.h"
#include "model/ViewKeyframe.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

struct RecordCase {
    const char* name = nullptr;
    Json sample;                            // every field set; in a lenient record unlike its default
    Json missingKeyValues;                  // lenient: what a record without keys reads as
    std::vector<std::string> optionalKeys;  // strict: keys that may be missing
    Json (*reread)(const Json&) = nullptr;
    std::string (*failure)(const Json&) = nullptr;
};

template <class T>
Json reread(const Json& in) {
    return toJson(fromJson<T>(in));
}

template <class T>
RecordCase recordCase(const char* name, const T& sample) {
    RecordCase c;
    c.name = name;
    c.sample = toJson(sample);
    c.reread = &reread<T>;
    c.failure = &decodeFailure<T>;
    return c;
}

template <class T>
RecordCase lenient(const char* name, const T& sample, const T& missingKeyValues = T{}) {
    RecordCase c = recordCase(name, sample);
    c.missingKeyValues = toJson(missingKeyValues);
    return c;
}

template <class T>
RecordCase strict(const char* name, const T& sample, std::vector<std::string> optionalKeys = {}) {
    RecordCase c = recordCase(name, sample);
    c.optionalKeys = std::move(optionalKeys);
    return c;
}

const CodableColor kRed{1, 0, 0, 0.5};
const CodableColor kBlue{0, 0, 1, 1};

CloserSettings closerSample() { return {true, Data{1, 2, 3}, "/home/ada/Videos/end.mov", false}; }

ShadowSettings shadowSample() {
    return {true, kRed, 0.9, 12, 3, -2, ShadowSettings::ShadowStyle::gradient, {kBlue}};
}

BorderSettings borderSample() {
    return {true, kRed, 5, 0.4, BorderSettings::BorderStyle::animatedGradient, {kBlue}, true, 2};
}

ThumbnailSettings thumbnailSample() {
    ThumbnailSettings t;
    t.isEnabled = true;
    t.mode = ThumbnailSettings::ThumbnailMode::video;
    t.frameTime = 4.5;
    t.frameCaptureSource = ThumbnailSettings::FrameCaptureSource::camera;
    t.frameImageData = Data{0xFF, 0xD8};
    t.imageData = Data{0x89, 'P'};
    t.overlayText = "Welcome";
    t.textFontSize = 96;
    t.textFontName = "Inter";
    t.textFontWeight = "bold";
    t.textColor = kRed;
    t.textPreset = ThumbnailSettings::TextPresetName::neon;
    t.backgroundBlur = 1.5;
    t.fadeDuration = 5;
    t.videoURL = "/home/ada/Videos/intro.mov";
    t.videoDuration = 6;
    t.stillDuration = 4;
    t.textPosition = {0.25, 0.75};
    t.imageTextEnabled = true;
    t.textAlignment = CaptionAlignment::trailing;
    return t;
}

LayerLook lookSample() {
    LayerLook l;
    l.position = {0.85, 0.8};
    l.size = {0.25, 0.25};
    l.rotation = -12.5;
    l.skewX = 0.1;
    l.skewY = -0.2;
    l.anchorPoint = {0, 1};
    l.cornerRadius = 0.5;
    l.padding = 0.02;
    l.opacity = 0.9;
    l.mask = MaskShape(MaskShape::Kind::circle);
    l.colorCorrection.brightness = 0.1;
    l.effects.push_back({});
    l.mirrorHorizontally = true;
    l.beautyFilter = {true, BeautyPreset::warmGlow};
    l.chromaKey.isEnabled = true;
    l.shadow = shadowSample();
    l.border = borderSample();
    l.entranceAnimation.isEnabled = true;
    l.exitAnimation.duration = 2;
    return l;
}

CursorSettings cursorSample() {
    CursorSettings s;
    CursorSet custom = CursorSet::builtInSets()[1];
    custom.id = "custom-1";
    custom.isBuiltIn = false;
    s.isVisible = false;
    s.selectedSetID = custom.id;
    s.customSets = {custom};
    s.cameraCursorEnabled = true;
    s.scale = 2;
    s.alwaysUsePointerCursor = true;
    s.hideIfNotMoving = true;
    s.hideIfNotMovingTimeout = 1.5;
    s.loopCursorPosition = true;
    s.clickZoomEnabled = false;
    s.clickZoomScale = 2.5;
    s.clickZoomDuration = 1;
    s.customCursorImageData = Data{1, 2, 3};
    s.clickZoomEasing = LayerAnimation::EasingType::spring;
    s.clickZoomShrinkCamera = false;
    s.clickZoomCameraShrinkScale = 0.75;
    s.clickHighlightEnabled = true;
    s.clickHighlightColor = kBlue;
    s.clickHighlightRadius = 12;
    s.clickEffect = "Ripple";
    s.clickSound = "Pop";
    s.cameraCursorHideOnExit = true;
    s.cameraCursorSize = 3;
    s.cameraCursorDistance = 2;
    s.touchCursorMode = true;
    return s;
}

TouchVisualizationSettings touchSample() { return {false, kRed, 0.6, 44, 3, false, false, 0.8, 16, 1.2}; }

std::vector<RecordCase> lenientCases() {
    BorderSettings readBorder;
    readBorder.animationSpeed = BorderSettings::kDecodedAnimationSpeed;
    return {
        lenient("CloserSettings", closerSample()),
        lenient("ShadowSettings", shadowSample()),
        lenient("BorderSettings", borderSample(), readBorder),
        lenient("ThumbnailSettings", thumbnailSample()),
        lenient("LayerLook", lookSample()),
        lenient("CursorSettings", cursorSample()),
        lenient("TouchVisualizationSettings", touchSample()),
    };
}

std::vector<RecordCase> strictCases() {
    BackgroundSettings background;
    background.imageURL = "/usr/share/backgrounds/a.jpg";
    background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::flow;
    AudioPanelSettings audio;
    audio.selectedGenre = "Lo-Fi";
    LogoOverlay logo;
    logo.imageURL = "/home/ada/logo.png";
    logo.imageData = Data{1};
    logo.activeSetID = Uuid::random();
    const LogoVariantSet logoSet{Uuid::random(), "Brand", Data{1}, Data{2}, Data{3}, false};
    TranscriptionSegment segment;
    segment.words.emplace_back();
    ExportSettings exportSettings;
    exportSettings.outputURL = "/home/ada/Videos/out.mp4";
    Layout layout;
    layout.layerProperties[Uuid::random()] = {};
    layout.thumbnail = Data{1};
    Layout::LayerProps props;
    props.sourceType = CapturedSourceType::camera;
    props.order = 1;
    ViewKeyframe keyframe;
    keyframe.layerStates[Uuid::random()] = {};
    VideoLayer layer;
    layer.cropReferenceSize = Size{0.3, 0.3};
    layer.trimEnd = 4;
    CursorVariant variant = CursorSet::macClassic().pointer;
    variant.sfSymbolName = "circle.fill";
    variant.customImageData = Data{1};
    return {
        strict("CodableColor", kRed),
        strict("BackgroundSettings", background, {"imageURL", "animatedGradient"}),
        strict("AnimationSettings", AnimationSettings{}),
        strict("AudioPanelSettings", audio, {"selectedGenre"}),
        strict("KeyboardOverlaySettings", KeyboardOverlaySettings{}),
        strict("LogoOverlay", logo, {"imageURL", "imageData", "activeSetID"}),
        strict("LogoVariantSet", logoSet, {"darkImageData", "lightImageData", "colorImageData"}),
        strict("TranscriptionStyle", TranscriptionStyle{}),
        strict("TranscriptionSegment", segment),
        strict("WordTiming", TranscriptionSegment::WordTiming{}),
        strict("ChromaKeySettings", ChromaKeySettings{}),
        strict("BeautyFilterSettings", BeautyFilterSettings{}),
        strict("ColorCorrection", ColorCorrection{}),
        strict("LayerAnimation", LayerAnimation{}),
        strict("VideoEffect", VideoEffect{}),
        strict("ExportSettings", exportSettings, {"outputURL"}),
        strict("VideoResolution", VideoResolution{1920, 1080}),
        strict("AudioDuckingSettings", AudioDuckingSettings{}),
        strict("Layout", layout, {"thumbnail"}),
        strict("LayerProps", props, {"sourceType", "order"}),
        strict("ViewKeyframe", keyframe),
        strict("LayerState", ViewKeyframe::LayerState{}),
        strict("VideoLayer", layer, {"cropReferenceSize", "trimEnd"}),
        strict("CursorSet", CursorSet::macClassic()),
        strict("CursorVariant", variant, {"sfSymbolName", "customImageData"}),
    };
}

bool isOptional(const RecordCase& c, const std::string& key) {
    return std::find(c.optionalKeys.begin(), c.optionalKeys.end(), key) != c.optionalKeys.end();
}

TEST(DecoderKinds, LenientRecordsGiveEachMissingOrNullKeyItsDefault) {
    for (const RecordCase& c : lenientCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reread(c.sample), c.sample);
        EXPECT_EQ(c.reread(Json::object()), c.missingKeyValues);
        for (const auto& [key, value] : c.sample.items()) {
            SCOPED_TRACE(key);
            // A sample value equal to its default would not show a wrong default.
            EXPECT_NE(value, c.missingKeyValues.value(key, Json()));
            Json expected = c.missingKeyValues;
            expected[key] = value;

            EXPECT_EQ(c.reread(Json{{key, value}}), expected);
            Json othersNull = c.sample;
            for (Json& other : othersNull) other = nullptr;
            othersNull[key] = value;
            EXPECT_EQ(c.reread(othersNull), expected);
        }
    }
}

TEST(DecoderKinds, StrictRecordsNameTheKeyTheyLack) {
    for (const RecordCase& c : strictCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reread(c.sample), c.sample);
        for (const std::string& key : c.optionalKeys) EXPECT_TRUE(c.sample.contains(key)) << key;
        for (const auto& [key, value] : c.sample.items()) {
            SCOPED_TRACE(key);
            Json without = c.sample;
            without.erase(key);
            Json null = c.sample;
            null[key] = nullptr;
            if (isOptional(c, key)) {
                EXPECT_EQ(c.reread(without), without);
                EXPECT_EQ(c.reread(null), without);
            } else {
                EXPECT_EQ(c.failure(without), key + ": key not found");
                EXPECT_EQ(c.failure(null), key + ": value is null");
            }
        }
    }
}

TEST(DecoderKinds, AValueOfTheWrongKindFailsAtItsKeyUnderBothKinds) {
    std::vector<RecordCase> cases = lenientCases();
    for (RecordCase& c : strictCases()) cases.push_back(std::move(c));
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.sample.items()) {
            Json wrong = c.sample;
            wrong[key] = value.is_string() ? Json(1.5) : Json("x");
            EXPECT_EQ(c.failure(wrong).rfind(key + ": ", 0), 0u) << key << " → " << c.failure(wrong);
        }
    }
}

}  // namespace
}  // namespace zelvo
