#include "platform/media/AudioFileReader.h"
#include "platform/media/MediaError.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo {
namespace {

int upwardCrossings(const std::vector<float>& mono) {
    int n = 0;
    for (std::size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0 && mono[i] >= 0) ++n;
    return n;
}

TEST(AudioFileReader, WholeFileAtAnotherRateAndLayout) {
    fixture::TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 44100, 2, 1.0, 500);
    AudioFileReaderOptions options;
    options.sampleRate = 16000;
    options.channels = 1;
    const AudioSamples audio = AudioFileReader::readAll(folder.file("tone.wav"), options);
    EXPECT_EQ(audio.sampleRate, 16000);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_NEAR(static_cast<double>(audio.frameCount()), 16000, 16);
    EXPECT_NEAR(upwardCrossings(audio.samples), 500, 2);
}

TEST(AudioFileReader, RangeIsSampleExact) {
    fixture::TestFolder folder;
    fixture::writeWav(folder.file("tone.wav"), 48000, 2, 2.0, 440);
    AudioFileReaderOptions options;
    options.range = {MediaTime(1, 4), MediaTime(1, 4)};
    AudioFileReader reader(folder.file("tone.wav"), options);
    EXPECT_EQ(reader.expectedFrames(), 12000);
    std::vector<float> samples;
    std::int64_t total = 0;
    while (const std::int64_t got = reader.read(samples, 1000)) total += got;
    ASSERT_EQ(total, 12000);
    for (int i = 0; i < 12000; i += 101) {
        const double expected =
            std::lround(0.5 * std::sin(2 * M_PI * 440 * (i + 12000) / 48000.0) * 32767) / 32768.0;
        ASSERT_NEAR(samples[2 * i], expected, 1e-6) << i;
    }
    AudioSamples all;
    all.channels = 2;
    all.samples = samples;
    EXPECT_EQ(all.channel(1).size(), 12000u);
}

TEST(AudioFileReader, Refusals) {
    fixture::TestFolder folder;
    fixture::MovieSpec silent;
    silent.frameCount = 3;
    fixture::writeMovie(folder.file("silent.mov"), silent);
    const struct {
        std::filesystem::path path;
        MediaErrorCode code;
    } cases[] = {
        {folder.file("silent.mov"), MediaErrorCode::NoSuchTrack},
        {folder.file("missing.wav"), MediaErrorCode::FileNotFound},
    };
    for (const auto& c : cases) {
        try {
            AudioFileReader::readAll(c.path);
            ADD_FAILURE() << c.path;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), static_cast<int>(c.code)) << c.path;
        }
    }
}

}  // namespace
}  // namespace zelvo
