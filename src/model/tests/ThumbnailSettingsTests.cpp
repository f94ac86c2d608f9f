#include "model/ThumbnailSettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "model/TextPreset.h"

namespace zelvo {
namespace {

TEST(ThumbnailSettings, LenientReading) {
    const ThumbnailSettings defaults = fromJson<ThumbnailSettings>(Json::object());
    EXPECT_EQ(defaults, ThumbnailSettings{});
    EXPECT_FALSE(defaults.isEnabled);
    EXPECT_EQ(defaults.mode, ThumbnailSettings::ThumbnailMode::textOverlay);
    EXPECT_EQ(defaults.overlayText, "Zelvo");
    EXPECT_EQ(defaults.textFontName, "SF Pro");
    EXPECT_EQ(defaults.textFontWeight, "regular");
    EXPECT_EQ(defaults.textFontSize, 210);
    EXPECT_EQ(defaults.textColor, (CodableColor{1, 1, 1, 1}));
    EXPECT_EQ(defaults.textPreset, ThumbnailSettings::TextPresetName::cinematic);
    EXPECT_EQ(defaults.backgroundBlur, 0.38);
    EXPECT_EQ(defaults.fadeDuration, 3);
    EXPECT_EQ(defaults.stillDuration, 2);
    EXPECT_EQ(defaults.videoDuration, 0);
    EXPECT_EQ(defaults.textPosition, (Point{0.5, 0.5}));
    EXPECT_EQ(defaults.textAlignment, CaptionAlignment::center);

    ThumbnailSettings expected;
    expected.mode = ThumbnailSettings::ThumbnailMode::uploadedImage;
    expected.stillDuration = 5;
    EXPECT_EQ(fromJson<ThumbnailSettings>(Json::parse(R"({"mode": "Image", "stillDuration": 5})")), expected);

    EXPECT_EQ(testing::decodeFailure<ThumbnailSettings>(Json::parse(R"({"mode": "image"})")),
              "mode: Cannot initialize ThumbnailMode from invalid String value image");
    EXPECT_EQ(testing::decodeFailure<ThumbnailSettings>(Json::parse(R"({"textPosition": [0.5]})")),
              "textPosition: expected a two-element array, found 1");
    EXPECT_EQ(testing::decodeFailure<ThumbnailSettings>(Json::parse(R"({"textPreset": "cinematic"})")),
              "textPreset: Cannot initialize TextPresetName from invalid String value cinematic");
}

TEST(ThumbnailSettings, DefaultEncodingLeavesOutTheThreeOptionals) {
    const Json j = toJson(ThumbnailSettings{});
    EXPECT_EQ(j.size(), 17u);
    EXPECT_FALSE(j.contains("frameImageData") || j.contains("imageData") || j.contains("videoURL"));
    EXPECT_EQ(j["mode"], "Text");
    EXPECT_EQ(j["frameCaptureSource"], "Screen");
    EXPECT_EQ(j["textPreset"], "Cinematic");
    EXPECT_EQ(j["textAlignment"], "Center");
    EXPECT_EQ(j["textPosition"], Json::parse("[0.5, 0.5]"));
}

TEST(ThumbnailSettings, SlideDurationByMode) {
    ThumbnailSettings s;
    s.stillDuration = 5;
    s.fadeDuration = 3;
    s.videoDuration = 7;
    const struct {
        ThumbnailSettings::ThumbnailMode mode;
        double expected;
    } cases[] = {
        {ThumbnailSettings::ThumbnailMode::currentFrame, 1},
        {ThumbnailSettings::ThumbnailMode::uploadedImage, 5},
        {ThumbnailSettings::ThumbnailMode::textOverlay, 3},
        {ThumbnailSettings::ThumbnailMode::video, 7},
    };
    for (const auto& c : cases) {
        s.mode = c.mode;
        EXPECT_EQ(s.slideDuration(), c.expected);
    }
}

TEST(ThumbnailSettings, ApplyingAPresetKeepsTextPlaceAndDurations) {
    const ThumbnailSettings defaults;
    ThumbnailSettings s;
    s.apply(TextPreset::preset(ThumbnailSettings::TextPresetName::dark));

    ThumbnailSettings expected = defaults;
    expected.textPreset = ThumbnailSettings::TextPresetName::dark;
    expected.textFontSize = 104;
    expected.textFontName = "DIN Alternate Bold";
    expected.textFontWeight = "bold";
    expected.textColor = {0.8, 0.8, 0.85, 1};
    expected.backgroundBlur = 1.5;
    EXPECT_EQ(s, expected);
}

TEST(TextPreset, Table) {
    const auto all = TextPreset::all();
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(all[i].name), i);
        EXPECT_EQ(&TextPreset::preset(all[i].name), &all[i]);
    }
    const TextPreset& cinematic = all[7];
    EXPECT_EQ(cinematic.label, "Cinematic");
    EXPECT_EQ(cinematic.fontSize, 128);
    EXPECT_EQ(cinematic.fontName, "New York Large");
    EXPECT_EQ(cinematic.fontWeight, "black");
    EXPECT_EQ(cinematic.textColor, (CodableColor{1, 0.88, 0.45, 1}));
    EXPECT_EQ(cinematic.backgroundBlur, 1);
    const TextPreset& subtitle = all[2];
    EXPECT_EQ(subtitle.label, "Subtitle");
    EXPECT_EQ(subtitle.fontName, "Helvetica Neue Light");
    EXPECT_EQ(subtitle.textColor, (CodableColor{0.9, 0.9, 0.9, 0.85}));
}

TEST(TextPreset, ResolveWeight) {
    const struct {
        const char* name;
        FontWeight expected;
    } cases[] = {
        {"thin", FontWeight::thin},     {"light", FontWeight::light},  {"regular", FontWeight::regular},
        {"medium", FontWeight::medium}, {"bold", FontWeight::bold},    {"black", FontWeight::black},
        {"semibold", FontWeight::bold}, {"Regular", FontWeight::bold}, {"Bold", FontWeight::bold},
        {"", FontWeight::bold},
    };
    for (const auto& c : cases) EXPECT_EQ(TextPreset::resolveWeight(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace zelvo
