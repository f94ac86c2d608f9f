#include "model/BackgroundSettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

TEST(BackgroundSettings, DefaultEncoding) {
    const Json expected = Json::parse(R"({
        "type": "Wallpaper", "color": {"red": 0.07, "green": 0.07, "blue": 0.07, "alpha": 1},
        "gradientColors": [{"red": 0.1, "green": 0.15, "blue": 0.35, "alpha": 1},
                           {"red": 0.05, "green": 0.05, "blue": 0.18, "alpha": 1}],
        "backgroundBlur": 0, "contentPadding": 0.055, "contentCornerRadius": 12,
        "contentShadowOpacity": 0.85, "contentShadowRadius": 45})");
    EXPECT_EQ(toJson(BackgroundSettings{}), expected);
}

TEST(BackgroundSettings, StrictReading) {
    const Json defaults = toJson(BackgroundSettings{});
    EXPECT_EQ(fromJson<BackgroundSettings>(defaults), BackgroundSettings{});

    Json withoutRadius = defaults;
    withoutRadius.erase("contentShadowRadius");
    EXPECT_EQ(decodeFailure<BackgroundSettings>(withoutRadius), "contentShadowRadius: key not found");

    const struct {
        const char* key;
        const char* raw;
        const char* failure;
    } cases[] = {
        {"animatedGradient", "aurora", "no error"},
        {"animatedGradient", "Aurora",
         "animatedGradient: Cannot initialize AnimatedGradientStyle from invalid String "
         "value "
         "Aurora"},
        {"type", "Wallpaper", "no error"},
        {"type", "wallpaper", "type: Cannot initialize BackgroundType from invalid String value wallpaper"},
    };
    for (const auto& c : cases) {
        Json j = defaults;
        j[c.key] = c.raw;
        EXPECT_EQ(decodeFailure<BackgroundSettings>(j), c.failure) << c.raw;
    }
    Json animated = defaults;
    animated["animatedGradient"] = "waves";
    EXPECT_EQ(fromJson<BackgroundSettings>(animated).animatedGradient,
              BackgroundSettings::AnimatedGradientStyle::waves);
}

TEST(BackgroundSettings, UnusedFieldsAndEmptyGradientSurvive) {
    BackgroundSettings s;
    s.type = BackgroundSettings::BackgroundType::color;
    s.imageURL = "/usr/share/backgrounds/a b.png";
    s.gradientColors.push_back({1.5, -0.2, 0, 1});
    testing::expectRoundTrip(s);

    s.gradientColors.clear();
    EXPECT_EQ(toJson(s)["gradientColors"], Json::array());
    testing::expectRoundTrip(s);
}

TEST(BackgroundSettings, ContentArea) {
    BackgroundSettings s;
    const Rect canvas{0, 0, 1920, 1080};
    s.contentPadding = 0.25;
    EXPECT_EQ(s.contentArea(canvas), (Rect{480, 270, 960, 540}));
    s.contentPadding = 0;
    EXPECT_EQ(s.contentArea(canvas), canvas);
}

}  // namespace
}  // namespace zelvo
