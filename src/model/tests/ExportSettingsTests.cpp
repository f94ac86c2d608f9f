#include "model/ExportSettings.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(ExportSettings, BitrateClasses) {
    const struct {
        VideoBitrate bitrate;
        std::int64_t rate;
        bool proRes;
    } cases[] = {
        {VideoBitrate::low, 5000000, false},         {VideoBitrate::medium, 12000000, false},
        {VideoBitrate::high, 25000000, false},       {VideoBitrate::veryHigh, 50000000, false},
        {VideoBitrate::proRes422, 147000000, true},  {VideoBitrate::proRes422HQ, 220000000, true},
        {VideoBitrate::proRes4444, 330000000, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(averageBitRate(c.bitrate), c.rate);
        EXPECT_EQ(isProRes(c.bitrate), c.proRes);
    }
}

TEST(ExportSettings, VideoResolutionEquality) {
    EXPECT_EQ((VideoResolution{1280, 720}), (VideoResolution{1280, 720}));
    EXPECT_NE((VideoResolution{1280, 720}), (VideoResolution{720, 1280}));
}

}  // namespace
}  // namespace zelvo
