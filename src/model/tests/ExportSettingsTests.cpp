#include "model/ExportSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

using testing::decodeFailure;

TEST(ExportSettings, DefaultEncoding) {
    const Json expected = Json::parse(R"json({
        "preset": "1080p — 1920×1080", "format": "MP4", "resolution": {"width": 1920, "height": 1080},
        "frameRate": 60, "videoBitrate": "Very High (50 Mbps)", "audioCodec": "AAC", "audioBitrate": 320000,
        "includeAlpha": false, "hdrEnabled": false, "audioNormalize": true,
        "ducking": {"isEnabled": true, "duckingLevel": 0.15, "attackTime": 0.6, "releaseTime": 1.5,
                    "threshold": -40, "lookAhead": 0.3}})json");
    EXPECT_EQ(toJson(ExportSettings{}), expected);
    EXPECT_TRUE(toJson(ExportSettings{})["audioBitrate"].is_number_integer());
    EXPECT_EQ(fromJson<ExportSettings>(expected), ExportSettings{});
}

TEST(ExportSettings, StrictReading) {
    const Json full = toJson(ExportSettings{});
    Json withoutDucking = full;
    withoutDucking.erase("ducking");
    EXPECT_EQ(decodeFailure<ExportSettings>(withoutDucking), "ducking: key not found");

    Json nullRate = full;
    nullRate["frameRate"] = nullptr;
    EXPECT_EQ(decodeFailure<ExportSettings>(nullRate), "frameRate: value is null");

    Json withoutLevel = full;
    withoutLevel["ducking"].erase("lookAhead");
    EXPECT_EQ(decodeFailure<ExportSettings>(withoutLevel), "ducking.lookAhead: key not found");

    EXPECT_FALSE(fromJson<ExportSettings>(full).outputURL);
    EXPECT_EQ(decodeFailure<VideoResolution>(Json::parse(R"({"width": 1280})")), "height: key not found");
    EXPECT_EQ(fromJson<VideoResolution>(Json::parse(R"({"width": 1280, "height": 720})")),
              (VideoResolution{1280, 720}));
}

TEST(ExportSettings, RawValuesAreMatchedExactly) {
    EXPECT_EQ(enumFromRawValue<ExportPreset>("4K — 3840×2160"), ExportPreset::highQuality4K);
    EXPECT_EQ(enumFromRawValue<ExportPreset>("4K - 3840×2160"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<ExportPreset>("4K — 3840x2160"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<ExportPreset>("custom"), std::nullopt);
    EXPECT_EQ(enumFromRawValue<ExportPreset>("Twitter/X Landscape"), ExportPreset::twitterLandscape);
    EXPECT_EQ(enumFromRawValue<VideoFormat>("GIF (Animated)"), VideoFormat::gif);
    EXPECT_EQ(enumFromRawValue<AudioCodec>("ALAC (Lossless)"), AudioCodec::alac);
    EXPECT_EQ(rawValue(ExportDestination::clipboard), "Clipboard");
    EXPECT_EQ(rawValue(CompressionQuality::socialMedia), "Social Media");

    EXPECT_EQ(enumTable(ExportPreset{}).cases.size(), 13u);
    EXPECT_EQ(enumTable(ExportPreset{}).cases.back().value, ExportPreset::custom);
    EXPECT_EQ(enumTable(VideoBitrate{}).cases.size(), 7u);

    Json bad = toJson(ExportSettings{});
    bad["preset"] = "4K - 3840×2160";
    EXPECT_EQ(decodeFailure<ExportSettings>(bad),
              "preset: Cannot initialize ExportPreset from invalid String value 4K - 3840×2160");
}

TEST(ExportSettings, BitrateClasses) {
    const struct {
        VideoBitrate bitrate;
        const char* raw;
        std::int64_t rate;
        bool proRes;
    } cases[] = {
        {VideoBitrate::low, "Low (5 Mbps)", 5000000, false},
        {VideoBitrate::medium, "Medium (12 Mbps)", 12000000, false},
        {VideoBitrate::high, "High (25 Mbps)", 25000000, false},
        {VideoBitrate::veryHigh, "Very High (50 Mbps)", 50000000, false},
        {VideoBitrate::proRes422, "ProRes 422 LT", 147000000, true},
        {VideoBitrate::proRes422HQ, "ProRes 422 HQ", 220000000, true},
        {VideoBitrate::proRes4444, "ProRes 4444", 330000000, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.bitrate), c.raw);
        EXPECT_EQ(averageBitRate(c.bitrate), c.rate);
        EXPECT_EQ(isProRes(c.bitrate), c.proRes);
    }
}

TEST(ExportSettings, NonFiniteNumbersCannotBeWritten) {
    ExportSettings s;
    s.ducking.threshold = -std::numeric_limits<double>::infinity();
    try {
        encodeCompact(s);
        ADD_FAILURE() << "encoded";
    } catch (const EncodingError& e) {
        EXPECT_EQ(e.codingPathText(), "ducking.threshold");
    }
    s = {};
    s.frameRate = std::nan("");
    EXPECT_THROW(encodeCompact(s), EncodingError);
}

}  // namespace
}  // namespace zelvo
