#include "model/AudioPanelSettings.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"

namespace zelvo {
namespace {

TEST(AudioPanelSettings, ProcessingFlagIsNeverCoded) {
    const Json switches =
        Json::parse(R"({"muteMicrophone": true, "improveAudio": false, "stereoMode": true})");
    AudioPanelSettings expected;
    expected.muteMicrophone = true;
    expected.stereoMode = true;
    EXPECT_EQ(fromJson<AudioPanelSettings>(switches), expected);

    Json withFlag = switches;
    withFlag["isProcessing"] = true;
    EXPECT_EQ(fromJson<AudioPanelSettings>(withFlag), expected);

    AudioPanelSettings running = expected;
    running.isProcessing = true;
    EXPECT_EQ(toJson(running), switches);

    running.selectedGenre = "Lo-fi";
    EXPECT_EQ(toJson(running)["selectedGenre"], "Lo-fi");

    Json withoutStereo = switches;
    withoutStereo.erase("stereoMode");
    EXPECT_EQ(testing::decodeFailure<AudioPanelSettings>(withoutStereo), "stereoMode: key not found");
}

}  // namespace
}  // namespace zelvo
