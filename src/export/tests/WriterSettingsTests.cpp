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
        MovieContainer container;
        VideoCodec codec;
        std::int64_t bitRate;
    };
    for (const Case& c : {
             Case{VideoFormat::mp4, VideoBitrate::low, MovieContainer::Mp4, VideoCodec::H264, 5000000},
             Case{VideoFormat::m4v, VideoBitrate::veryHigh, MovieContainer::M4v, VideoCodec::H264, 50000000},
             Case{VideoFormat::gif, VideoBitrate::medium, MovieContainer::Mp4, VideoCodec::H264, 12000000},
             Case{VideoFormat::mov, VideoBitrate::proRes422, MovieContainer::Mov, VideoCodec::ProRes422LT,
                  147000000},
             Case{VideoFormat::mov, VideoBitrate::proRes422HQ, MovieContainer::Mov, VideoCodec::ProRes422HQ,
                  220000000},
             Case{VideoFormat::mov, VideoBitrate::proRes4444, MovieContainer::Mov, VideoCodec::ProRes4444,
                  330000000},
         }) {
        const MovieWriterSettings writer = writerSettings(settingsOf(c.format, c.bitrate));
        EXPECT_EQ(writer.container, c.container);
        ASSERT_TRUE(writer.video);
        EXPECT_EQ(writer.video->codec, c.codec);
        EXPECT_EQ(writer.video->profile, H264Profile::High);
        EXPECT_EQ(writer.video->averageBitRate, c.bitRate);
        ASSERT_TRUE(writer.audio);
        EXPECT_EQ(writer.audio->sampleRate, 48000);
        EXPECT_EQ(writer.audio->channelCount, 2);
        EXPECT_EQ(writer.audio->bitRate, 128000);
    }
    EXPECT_FALSE(writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::low), false).audio);
}

TEST(WriterSettingsTest, EvenSizeExactRateAndKeyFrameInterval) {
    const auto odd =
        *writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1919, 1081}, 29.97)).video;
    EXPECT_EQ(odd.width, 1918);
    EXPECT_EQ(odd.height, 1080);
    EXPECT_EQ(odd.frameRate, (FrameRate{30000, 1001}));
    EXPECT_EQ(odd.maxKeyFrameInterval, 30);
    const auto whole =
        *writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::high, {1920, 1080}, 60)).video;
    EXPECT_EQ(whole.maxKeyFrameInterval, 60);
    EXPECT_EQ(whole.frameRate, (FrameRate{60, 1}));
}

TEST(WriterSettingsTest, ContentKindMetadata) {
    EXPECT_TRUE(writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::low)).metadata.empty());
    const auto items =
        writerSettings(settingsOf(VideoFormat::mp4, VideoBitrate::low), true, VideoContentKind::tutorial)
            .metadata;
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[1].key, "com.zelvo.content-type");
    EXPECT_EQ(items[1].value, "tutorial");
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
