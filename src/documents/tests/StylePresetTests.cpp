#include <gtest/gtest.h>

#include "documents/StylePreset.h"

namespace zelvo {
namespace {

TEST(StylePreset, EmptyObjectReadsAsTheDefaults) {
    const StylePreset preset = stylePresetFromText("{}");
    EXPECT_EQ(preset.version, 1);
    EXPECT_EQ(preset.name, "Style");
    EXPECT_EQ(preset.background, BackgroundSettings{});
    EXPECT_EQ(preset.closerSettings, CloserSettings{});
    EXPECT_TRUE(preset.logoSets.empty() && preset.mediaFiles.empty());
    EXPECT_FALSE(preset.logoOverlay || preset.exportResolution || preset.cameraLook || preset.screenLook ||
                 preset.instantCameraLayout);
    EXPECT_TRUE(preset.instantCameraShadow && preset.instantContainerShadow);
}

TEST(StylePreset, HandWrittenFileReadsItsValues) {
    const StylePreset preset = stylePresetFromText(R"({"version": 7, "name": "Brand", "extra": {},
        "instantCameraShadow": null, "instantContainerShadow": false,
        "instantCameraLayout": [[0.1, 0.2], [0.3, 0.4]],
        "mediaFiles": {"/A/bg.png": "media/bg.png"}})");
    EXPECT_EQ(preset.version, 7);
    EXPECT_EQ(preset.name, "Brand");
    EXPECT_TRUE(preset.instantCameraShadow);
    EXPECT_FALSE(preset.instantContainerShadow);
    ASSERT_TRUE(preset.instantCameraLayout);
    EXPECT_DOUBLE_EQ(preset.instantCameraLayout->size.height, 0.4);
    EXPECT_EQ(preset.mediaFiles.at("/A/bg.png"), "media/bg.png");
}

TEST(StylePreset, MalformedValueFailsTheWholeFile) {
    for (const char* text : {R"({"cameraLook": "x"})", R"({"logoSets": {}})", R"({"name": 1})", "{"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(stylePresetFromText(text), DecodingError);
    }
}

TEST(StylePreset, WritesThirteenKeysOrEighteenWithEveryOptional) {
    StylePreset preset;
    EXPECT_EQ(parseJson(stylePresetText(preset)).size(), 13u);
    preset.logoOverlay = LogoOverlay{};
    preset.exportResolution = VideoResolution{1280, 720};
    preset.cameraLook = LayerLook{};
    preset.screenLook = LayerLook{};
    preset.instantCameraLayout = Rect{{0.1, 0.2}, {0.3, 0.4}};
    preset.instantContainerShadow = false;
    preset.mediaFiles["/A/bg.png"] = "media/bg.png";
    const std::string text = stylePresetText(preset);
    EXPECT_EQ(parseJson(text).size(), 18u);
    const StylePreset back = stylePresetFromText(text);
    EXPECT_EQ(back.logoOverlay, preset.logoOverlay);
    EXPECT_EQ(back.exportResolution, preset.exportResolution);
    EXPECT_EQ(back.instantCameraLayout, preset.instantCameraLayout);
    EXPECT_FALSE(back.instantContainerShadow);
    EXPECT_EQ(back.mediaFiles, preset.mediaFiles);
    EXPECT_EQ(toJson(back), toJson(preset));
}

}  // namespace
}  // namespace zelvo
