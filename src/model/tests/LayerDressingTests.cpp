#include <gtest/gtest.h>

#include "model/ChromaKeySettings.h"
#include "model/ColorCorrection.h"
#include "model/LayerAnimation.h"
#include "model/ShadowSettings.h"
#include "model/VideoEffect.h"
#include "model/tests/TestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

TEST(LayerDressing, LenientShadowAndBorderDefaults) {
    const ShadowSettings shadow = decodeText<ShadowSettings>("{}");
    EXPECT_EQ(shadow, ShadowSettings{});
    EXPECT_FALSE(shadow.isEnabled);
    EXPECT_EQ(shadow.color, (CodableColor{0, 0, 0, 1}));
    EXPECT_EQ(shadow.opacity, 0.5);
    EXPECT_EQ(shadow.radius, 30);
    EXPECT_EQ(shadow.offsetY, 5);
    ASSERT_EQ(shadow.gradientColors.size(), 3u);
    EXPECT_EQ(shadow.gradientColors[1], (CodableColor{1.0, 0.3, 0.5, 1.0}));

    const BorderSettings border = decodeText<BorderSettings>(R"({"width":null})");
    BorderSettings expected;
    EXPECT_EQ(expected.animationSpeed, 1);
    expected.animationSpeed = 0.3;
    EXPECT_EQ(border, expected);
    EXPECT_EQ(border.color, (CodableColor{1, 1, 1, 1}));
    EXPECT_EQ(border.width, 3);

    EXPECT_TRUE(decodeText<ShadowSettings>(R"({"gradientColors":[]})").gradientColors.empty());
    EXPECT_EQ(decodeText<BorderSettings>(R"({"style":"Animated"})").style,
              BorderSettings::BorderStyle::animatedGradient);
    EXPECT_EQ(decodeFailure([] { decodeText<ShadowSettings>(R"({"style":"Animated"})"); }),
              "style: Cannot initialize ShadowStyle from invalid String value Animated");
    EXPECT_EQ(decodeFailure([] { decodeText<ShadowSettings>(R"({"radius":"3"})"); }),
              "radius: expected a number but found a string");
}

TEST(LayerDressing, StrictRecordsRequireEveryKey) {
    struct Case {
        Json full;
        std::function<void(const Json&)> read;
    };
    const Case cases[] = {
        {toJson(VideoEffect{}), [](const Json& j) { fromJson<VideoEffect>(j); }},
        {toJson(ChromaKeySettings{}), [](const Json& j) { fromJson<ChromaKeySettings>(j); }},
        {toJson(BeautyFilterSettings{}), [](const Json& j) { fromJson<BeautyFilterSettings>(j); }},
        {toJson(ColorCorrection{}), [](const Json& j) { fromJson<ColorCorrection>(j); }},
        {toJson(LayerAnimation{}), [](const Json& j) { fromJson<LayerAnimation>(j); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeFailure([&] { c.read(c.full); }), "no error");
        for (const auto& [key, value] : c.full.items()) {
            Json without = c.full;
            without.erase(key);
            EXPECT_EQ(decodeFailure([&] { c.read(without); }), key + ": key not found");
        }
    }
}

TEST(LayerDressing, RawValuesAreCaseSensitive) {
    EXPECT_EQ(fromJson<VideoEffect::EffectType>("Film Grain"), VideoEffect::EffectType::filmGrain);
    EXPECT_EQ(fromJson<BeautyPreset>("Cool Pro"), BeautyPreset::coolPro);
    EXPECT_EQ(fromJson<LayerAnimation::AnimationType>("Tilt In"), LayerAnimation::AnimationType::tilt);
    EXPECT_EQ(fromJson<LayerAnimation::EasingType>("Ease In/Out"), LayerAnimation::EasingType::easeInOut);
    for (const char* bad : {"film grain", "Film grain"})
        EXPECT_NE(decodeFailure([&] { fromJson<VideoEffect::EffectType>(bad); }), "no error");
    EXPECT_NE(decodeFailure([] { fromJson<BeautyPreset>("cool pro"); }), "no error");
    EXPECT_NE(decodeFailure([] { fromJson<LayerAnimation::AnimationType>("Tilt"); }), "no error");
    EXPECT_NE(decodeFailure([] { fromJson<LayerAnimation::EasingType>("Ease In Out"); }), "no error");
    EXPECT_NE(decodeFailure([] { fromJson<LayerAnimation::EasingType>("ease in"); }), "no error");
}

TEST(LayerDressing, RoundTripsWithEveryFieldSet) {
    const std::vector<VideoEffect> effects{{Uuid::random(), VideoEffect::EffectType::blur, 0.25, false},
                                           {Uuid::random(), VideoEffect::EffectType::blur, 1, true}};
    EXPECT_EQ(testing::roundTrip(effects), effects);
    const ShadowSettings shadow{true, {1, 0, 0, 0.5}, 0.1, 2, -3, 4, ShadowSettings::ShadowStyle::gradient,
                                {}};
    EXPECT_EQ(testing::roundTrip(shadow), shadow);
    const BorderSettings border{true,           {0, 1, 0, 1}, 7,  0.2, BorderSettings::BorderStyle::gradient,
                                {{1, 1, 1, 1}}, true,         2.5};
    EXPECT_EQ(testing::roundTrip(border), border);
    const ChromaKeySettings chroma{false, {0, 0, 1, 1}, 0.9, 0.2, 0.7};
    EXPECT_EQ(testing::roundTrip(chroma), chroma);
    const BeautyFilterSettings beauty =
        decodeText<BeautyFilterSettings>(R"({"isEnabled":true,"preset":"Warm Glow"})");
    EXPECT_EQ(beauty, (BeautyFilterSettings{true, BeautyPreset::warmGlow}));
    const LayerAnimation tilt = decodeText<LayerAnimation>(
        R"({"isEnabled":false,"type":"Tilt In","duration":0.5,"delay":0,"easing":"Ease In/Out"})");
    EXPECT_EQ(tilt.type, LayerAnimation::AnimationType::tilt);
    EXPECT_EQ(
        toJson(tilt),
        Json::parse(
            R"({"isEnabled":false,"type":"Tilt In","duration":0.5,"delay":0.0,"easing":"Ease In/Out"})"));
}

TEST(LayerDressing, ColorCorrectionDefaultTest) {
    EXPECT_TRUE(ColorCorrection{}.isDefault());
    const char* neutral = R"({"brightness":0,"contrast":1,"saturation":1,"hue":0,"temperature":6500,"tint":0,
        "highlights":1,"shadows":0,"sharpness":0,"vignetteIntensity":0})";
    EXPECT_TRUE(decodeText<ColorCorrection>(neutral).isDefault());
    ColorCorrection c;
    c.tint = 1;
    EXPECT_FALSE(c.isDefault());
    c.tint = -0.0;
    EXPECT_TRUE(c.isDefault());
    c.temperature = 6500.0001;
    EXPECT_FALSE(c.isDefault());
    c = {};
    c.contrast = std::nan("");
    EXPECT_FALSE(c.isDefault());
    EXPECT_EQ(toJson(ColorCorrection{}).size(), 10u);
}

}  // namespace
}  // namespace zelvo
