#include "model/CloserSettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

TEST(CloserSettings, LenientReading) {
    const struct {
        const char* json;
        bool isEnabled;
        bool fadeToBlack;
    } cases[] = {
        {"{}", false, true},
        {R"({"isEnabled": true})", true, true},
        {R"({"fadeToBlack": false})", false, false},
        {R"({"isEnabled": null, "fadeToBlack": null, "videoURL": null, "other": 1})", false, true},
    };
    for (const auto& c : cases) {
        const CloserSettings s = fromJson<CloserSettings>(Json::parse(c.json));
        EXPECT_EQ(s.isEnabled, c.isEnabled) << c.json;
        EXPECT_EQ(s.fadeToBlack, c.fadeToBlack) << c.json;
        EXPECT_FALSE(s.videoData || s.videoURL) << c.json;
    }
    EXPECT_EQ(testing::decodeFailure<CloserSettings>(Json::parse(R"({"isEnabled": "yes"})")),
              "isEnabled: expected a Boolean but found a string");
    EXPECT_EQ(testing::decodeFailure<CloserSettings>(Json::parse(R"({"videoData": "***"})")),
              "videoData: text is no Base64");
}

TEST(CloserSettings, Encoding) {
    EXPECT_EQ(toJson(CloserSettings{}), Json::parse(R"({"isEnabled": false, "fadeToBlack": true})"));

    CloserSettings clip;
    clip.isEnabled = true;
    clip.videoData = Data{0, 0, 0, 0x20, 'f', 't', 'y', 'p'};
    clip.videoURL = "/home/ada/My Closer.mov";
    const Json j = toJson(clip);
    EXPECT_EQ(j["videoData"], "AAAAIGZ0eXA=");
    EXPECT_EQ(j["videoURL"], "file:///home/ada/My%20Closer.mov");
    EXPECT_EQ(
        writeCompact(j),
        R"({"fadeToBlack":true,"isEnabled":true,"videoData":"AAAAIGZ0eXA=","videoURL":"file:\/\/\/home\/ada\/My%20Closer.mov"})");
    testing::expectRoundTrip(clip);
}

}  // namespace
}  // namespace zelvo
