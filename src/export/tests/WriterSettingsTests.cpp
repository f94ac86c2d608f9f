#include "export/ExportError.h"
#include "export/WriterSettings.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

ExportSettings settingsOf(VideoFormat format, VideoBitrate bitrate, VideoResolution size = {1920, 1080},
                          double fps = 60) {
    ExportSettings settings;
    settings.format = format;
    settings.videoBitrate = bitrate;
    settings.resolution = size;
    settings.frameRate = fps;
    return settings;
}

TEST(WriterSettingsTest, ContainerCodecProfileAndRate) {
    struct Case {
        VideoFormat format;
        VideoBitrate bitrate;
        const char* container;
        VideoCodec codec;
        const char* profile;
        std::int64_t bitRate;
    };
    for (const Case& c : {
             Case{VideoFormat::mp4, VideoBitrate::low, "mp4", VideoCodec::h264, "high", 5000000},
             Case{VideoFormat::m4v, VideoBitrate::veryHigh, "ipod", VideoCodec::h264, "high", 50000000},
             Case{VideoFormat::gif, VideoBitrate::medium, "mp4", VideoCodec::h264, "high", 12000000},
             Case{VideoFormat::mov, VideoBitrate::proRes422, "mov", VideoCodec::proRes, "lt", 147000000},
             Case{VideoFormat::mov, VideoBitrate::proRes422HQ, "mov", VideoCodec::proRes, "hq", 220000000},
             Case{VideoFormat::mov, VideoBitrate::proRes4444, "mov", VideoCodec::proRes, "4444", 330000000},
         }) {
        const WriterSettings writer = writerSettings(settingsOf(c.format, c.bitrate));
        EXPECT_EQ(writer.container, c.container);
        EXPECT_EQ(writer.codec, c.codec);
        EXPECT_EQ(writer.profile, c.profile);
        EXPECT_EQ(writer.averageBitRate, c.bitRate);
        EXPECT_EQ(writer.audioSampleRate, 48000);
        EXPECT_EQ(writer.audioChannels, 2);
        EXPECT_EQ(writer.audioBitRate, 128000);
    }
}

TEST(WriterSettingsTest, EvenSizeAndKeyFrameInterval) {
    const auto odd = writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1919, 1081}, 29.97));
    EXPECT_EQ(odd.width, 1918);
    EXPECT_EQ(odd.height, 1080);
    EXPECT_EQ(odd.maxKeyFrameInterval, 30);
    EXPECT_EQ(writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1920, 1080}, 60))
                  .maxKeyFrameInterval,
              60);
}

TEST(WriterSettingsTest, RefusedBeforeStarting) {
    const auto codeOf = [](const ExportSettings& settings) {
        try {
            writerSettings(settings);
        } catch (const Error& error) {
            return error.code();
        }
        return 0;
    };
    EXPECT_EQ(codeOf(settingsOf(VideoFormat::mp4, VideoBitrate::proRes422)),
              static_cast<int>(ExportError::cannotCreateSession));
    EXPECT_EQ(codeOf(settingsOf(VideoFormat::m4v, VideoBitrate::proRes4444)),
              static_cast<int>(ExportError::cannotCreateSession));
    EXPECT_EQ(codeOf(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1920, 1080}, 0)),
              static_cast<int>(ExportError::invalidFrameRate));
    EXPECT_EQ(codeOf(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1, 1}, 30)),
              static_cast<int>(ExportError::invalidResolution));
}

}  // namespace
}  // namespace zelvo
