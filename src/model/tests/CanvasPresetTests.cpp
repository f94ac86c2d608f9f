#include "model/CanvasPreset.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(CanvasSize, TypedSidesAreWholeNumbersClampedAndEven) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> parsed;
        std::int64_t fitted;  // when parsed
    };
    const Case cases[] = {
        {"1921", 1921, 1922},     {"1081", 1081, 1082},     {"100", 100, 320},
        {"99999", 99999, 7680},   {"-5", -5, 320},          {"+800", 800, 800},
        {"321", 321, 322},        {"7679", 7679, 7680},     {"0", 0, 320},
        {"-9223372036854775808", INT64_MIN, 320},           {"9223372036854775807", INT64_MAX, 7680},
        {"9223372036854775808", {}, 0}, {"800px", {}, 0},   {" 800", {}, 0},
        {"800 ", {}, 0},          {"800.0", {}, 0},         {"", {}, 0},
        {"+", {}, 0},             {"-", {}, 0},             {"+-8", {}, 0},
        {"1,920", {}, 0},         {"\xD9\xA1", {}, 0},  // an Arabic-Indic digit one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCanvasSide(c.text), c.parsed) << '"' << c.text << '"';
        if (c.parsed) {
            EXPECT_EQ(fittedCanvasSide(*c.parsed), c.fitted) << c.text;
        }
    }
}

TEST(CanvasSize, ACustomSizeNeedsBothSides) {
    EXPECT_EQ(customCanvasSize("1921", "1081"), (VideoResolution{1922, 1082}));
    EXPECT_FALSE(customCanvasSize("800", ""));
    EXPECT_FALSE(customCanvasSize("800px", "600"));
}

TEST(CanvasSize, CurrentOnlyWithARecordedSizeAndFirst) {
    const auto without = canvasPresets(std::nullopt);
    ASSERT_EQ(without.size(), 5u);
    EXPECT_EQ(without[0].label, "16:9 HD");

    const auto with = canvasPresets(VideoResolution{1280, 720});
    ASSERT_EQ(with.size(), 6u);
    EXPECT_EQ(with[0].label, "Current");
    EXPECT_FALSE(with[0].resolution);
    EXPECT_EQ(with[0].preset, ExportPreset::custom);
    EXPECT_EQ(with[5].label, "4:5");
    EXPECT_EQ(with[5].resolution, (VideoResolution{1080, 1350}));

    const auto again = canvasPresets(VideoResolution{1280, 720});
    for (std::size_t i = 0; i < with.size(); ++i) EXPECT_NE(with[i].id, again[i].id);
}

TEST(CanvasSize, CurrentIsFittedLikeATypedSize) {
    struct Case {
        VideoResolution recorded, current;
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}},
        {{1001, 677}, {1002, 678}},   // odd region: the encoder needs even sides
        {{200, 150}, {320, 320}},     // a tiny window
        {{10000, 3000}, {7680, 3000}},
    };
    for (const Case& c : cases) {
        const CanvasPreset current = canvasPresets(c.recorded)[0];
        EXPECT_EQ(current.effectiveSize(c.recorded), c.current) << c.recorded.width << "x" << c.recorded.height;
        EXPECT_TRUE(current.isSelected(c.current, c.recorded));
    }
    EXPECT_EQ(canvasPresets(std::nullopt)[0].effectiveSize(std::nullopt), (VideoResolution{1920, 1080}));
}

TEST(CanvasSize, EveryEntryOfTheCurrentSizeIsChecked) {
    const VideoResolution hd{1920, 1080};
    std::vector<std::string> checked;
    for (const auto& preset : canvasPresets(hd))
        if (preset.isSelected(hd, hd)) checked.push_back(preset.label);
    EXPECT_EQ(checked, (std::vector<std::string>{"Current", "16:9 HD"}));

    CanvasPreset current{Uuid::random(), "Current", std::nullopt, ExportPreset::custom};
    EXPECT_FALSE(current.isSelected(hd, std::nullopt));  // never without a recorded size
}

}  // namespace
}  // namespace zelvo
