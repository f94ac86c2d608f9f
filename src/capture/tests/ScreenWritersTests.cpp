#include "capture/ScreenStreamWriter.h"
#include "capture/SystemAudioWriter.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/media/tests/DecodedMedia.h"

#include <gtest/gtest.h>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <filesystem>

namespace zelvo {
namespace {

namespace fs = std::filesystem;

MediaTime at(double seconds) { return MediaTime::fromSeconds(seconds, 90000); }

ScreenFrame solidFrame(int width, int height, std::uint32_t argb, double seconds) {
    auto image = PixelBuffer::create(width, height);
    image->fill(argb);
    return ScreenFrame{image, at(seconds), FrameStatus::Complete};
}

class WriterTest : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return fs::path(folder_.path().toStdString()) / name; }
    QTemporaryDir folder_;
};

TEST(ScreenStreamWriterBitrateTest, GrowsWithThePixelRateBetweenBounds) {
    struct Case {
        int width, height, fps;
        std::int64_t expected;
    };
    const Case cases[] = {
        {1920, 1080, 60, 25'000'000},  {2560, 1440, 60, 33'177'600},  {3840, 2160, 60, 74'649'600},
        {5120, 2880, 60, 132'710'400}, {7680, 4320, 60, 200'000'000}, {1280, 720, 30, 25'000'000},
        {3840, 2160, 0, 25'000'000},   {3840, 2160, -5, 25'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenStreamWriter::recommendedBitrate(c.width, c.height, c.fps), c.expected)
            << c.width << "x" << c.height << "@" << c.fps;
    }
}

TEST_F(WriterTest, ScreenWriterWritesAnH264MovieFromTheFirstFrameOn) {
    const fs::path file = path("screen_A.mov");
    {
        ScreenStreamWriter writer(file, 64, 36, 30);
        // Frames of a stream arrive stamped on the host clock, far from zero.
        for (int i = 0; i < 20; ++i) {
            writer.append(solidFrame(64, 36, i < 10 ? 0xFFFF0000 : 0xFF0000FF, 1000 + i / 30.0));
            // The gate lets three wait; a capture thread that outruns the encoder loses frames,
            // which this test does not want to see.
            while (writer.backpressure().inFlight() >= 3) std::this_thread::yield();
        }
        writer.finish().wait();
        EXPECT_EQ(writer.frameCount(), 20);
    }
    const auto media = decoded::decode(file);
    ASSERT_EQ(media.streams.size(), 1u);
    EXPECT_EQ(media.streams[0].codec, "h264");
    EXPECT_EQ(media.streams[0].width, 64);
    EXPECT_EQ(media.streams[0].height, 36);
    ASSERT_GE(media.pictures.size(), 18u);
    EXPECT_NEAR(media.pictures.front().time, 0, 1e-6);
    for (std::size_t i = 1; i < media.pictures.size(); ++i) {
        EXPECT_GT(media.pictures[i].time, media.pictures[i - 1].time);
    }
    const auto first = media.pictures.front().pixels->pixel(32, 18);
    const auto last = media.pictures.back().pixels->pixel(32, 18);
    EXPECT_GT((first >> 16) & 0xFF, 200u);  // red
    EXPECT_GT(last & 0xFF, 200u);           // blue
}

TEST_F(WriterTest, ScreenWriterWithoutFramesCancelsAndLeavesNoFile) {
    testing::LogCapture logs;
    const fs::path file = path("screen_B.mov");
    ScreenStreamWriter writer(file, 64, 36, 60);
    writer.finish().wait();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(
        logs.contains("[ScreenStreamWriter] ⚠️ finish() called but no frames received for screen_B.mov"));
    // Later appends find no writing writer and still give their frame back.
    writer.append(solidFrame(64, 36, 0xFF00FF00, 1));
    EXPECT_EQ(writer.frameCount(), 0);
    EXPECT_EQ(writer.backpressure().inFlight(), 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(WriterTest, ScreenWriterThatCannotCreateItsFileThrows) {
    EXPECT_THROW(ScreenStreamWriter(path("missing/folder/screen.mov"), 64, 36, 60), Error);
}

TEST_F(WriterTest, FinishQueuedBehindAppendsSeesThemAll) {
    const fs::path file = path("screen_C.mov");
    ScreenStreamWriter writer(file, 32, 32, 60);
    // Three in flight at most: the rest is refused at once, never queued.
    for (int i = 0; i < 3; ++i) writer.append(solidFrame(32, 32, 0xFFFFFFFF, 5 + i / 60.0));
    auto finished = writer.finish();
    finished.wait();
    EXPECT_EQ(writer.frameCount() + writer.backpressure().dropped(), 3);
    EXPECT_EQ(writer.backpressure().inFlight(), 0);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(WriterTest, SystemAudioWriterWritesAacFromItsOwnFirstBuffer) {
    testing::LogCapture logs;
    const fs::path file = path("sysaudio_X.m4a");
    std::optional<fs::path> result;
    {
        SystemAudioWriter writer(file);
        // One second of a 440 Hz tone in 10 ms buffers, starting at host time 50 s.
        for (int b = 0; b < 100; ++b) {
            AudioFormat format;
            auto samples = std::make_shared<std::vector<std::uint8_t>>(480 * 2 * sizeof(float));
            auto* f = reinterpret_cast<float*>(samples->data());
            for (int i = 0; i < 480; ++i) {
                const float v = 0.5f * std::sin(2 * M_PI * 440 * (b * 480 + i) / 48000.0);
                f[2 * i] = f[2 * i + 1] = v;
            }
            writer.append(AudioBuffer{format, 480, at(50 + b * 0.01), MediaTime(480, 48000), samples});
        }
        result = writer.finish().get();
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, file);
    EXPECT_TRUE(logs.contains("[SystemAudioWriter] session started at 50.000s"));
    const auto media = decoded::decode(file);
    ASSERT_EQ(media.streams.size(), 1u);
    EXPECT_EQ(media.streams[0].codec, "aac");
    EXPECT_EQ(media.audioChannels, 2);
    EXPECT_EQ(media.audioSampleRate, 48000);
    EXPECT_NEAR(media.durationSeconds, 1.0, 0.05);
    const double level = decoded::rms(media.audio, 2, 0, 4800, 38400);
    EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.03);
}

TEST_F(WriterTest, SystemAudioWriterWithoutBuffersCancels) {
    testing::LogCapture logs;
    const fs::path file = path("sysaudio_Y.m4a");
    SystemAudioWriter writer(file);
    EXPECT_FALSE(writer.finish().get());
    EXPECT_TRUE(logs.contains("[SystemAudioWriter] no audio samples, cancelling"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(WriterTest, SystemAudioWriterDropsBuffersOfAnotherForm) {
    const fs::path file = path("sysaudio_Z.m4a");
    SystemAudioWriter writer(file);
    writer.append(test::makeAudioBuffer(441, at(1), 0.1f, AudioFormat{44100, 2}));
    writer.append(test::makeAudioBuffer(480, at(1), 0.1f, AudioFormat{48000, 1}));
    EXPECT_EQ(writer.sampleCount(), 0);
    EXPECT_FALSE(writer.finish().get());
}

}  // namespace
}  // namespace zelvo
