#include "platform/media/ImageGenerator.h"
#include "platform/media/MediaError.h"

#include "FixtureMedia.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

MediaTime s(double seconds) { return MediaTime::fromSeconds(seconds, 600); }

class ImageGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new fixture::TestFolder();
        fixture::MovieSpec spec;
        spec.frameCount = 60;
        spec.markCorner = true;
        spec.video = fixture::VideoCodec::Png;
        fixture::writeMovie(folder_->file("upright.mov"), spec);
        spec.rotationDegrees = 90;
        fixture::writeMovie(folder_->file("turned.mov"), spec);
        fixture::writeWav(folder_->file("tone.wav"), 48000, 1, 0.2);
    }
    static void TearDownTestSuite() { delete folder_; }
    static AssetRef open(const char* name) { return Asset::open(folder_->file(name)); }
    static fixture::TestFolder* folder_;
};

fixture::TestFolder* ImageGeneratorTest::folder_ = nullptr;

bool isMarker(std::uint32_t argb) { return argb == 0xffffffffu; }

TEST_F(ImageGeneratorTest, PicturesAtTimesInOrder) {
    ImageGeneratorOptions options;
    options.requestedTimeToleranceBefore = s(0.02);
    options.requestedTimeToleranceAfter = s(0.02);
    ImageGenerator generator(open("upright.mov"), options);
    for (int k = 0; k < 60; k += 3) {
        const GeneratedImage image = generator.copyImage(MediaTime(k, 30));
        ASSERT_EQ(image.pixels->width(), 64);
        EXPECT_EQ(fixture::frameIndexOfColour(image.pixels->pixel(40, 20)), k);
        EXPECT_EQ(image.actualTime, MediaTime(k, 30));
        EXPECT_TRUE(isMarker(image.pixels->pixel(0, 0)));
    }
    // Within the tolerance of the last picture, the same picture comes back.
    EXPECT_EQ(generator.copyImage(MediaTime(57, 30) + s(0.01)).actualTime, MediaTime(57, 30));
}

TEST_F(ImageGeneratorTest, TurnsUprightAndScalesToAWidth) {
    const struct {
        const char* file;
        bool applies;
        int maxWidth;
        int width, height;
        int markerX, markerY;  // where the top-left corner of the recording ends up
    } cases[] = {
        {"upright.mov", true, 0, 64, 36, 0, 0},  {"upright.mov", false, 32, 32, 18, 0, 0},
        {"turned.mov", false, 0, 64, 36, 0, 0},  {"turned.mov", true, 0, 36, 64, 35, 0},
        {"turned.mov", true, 18, 18, 32, 17, 0}, {"upright.mov", true, 100, 64, 36, 0, 0},  // never scaled up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.maxWidth));
        ImageGeneratorOptions options;
        options.appliesPreferredTrackTransform = c.applies;
        options.maximumWidth = c.maxWidth;
        ImageGenerator generator(open(c.file), options);
        const GeneratedImage image = generator.copyImage(s(1));
        ASSERT_EQ(image.pixels->width(), c.width);
        ASSERT_EQ(image.pixels->height(), c.height);
        EXPECT_TRUE(isMarker(image.pixels->pixel(c.markerX, c.markerY)));
        EXPECT_EQ(fixture::frameIndexOfColour(image.pixels->pixel(c.width / 2, c.height - 2)), 30);
    }
}

TEST_F(ImageGeneratorTest, ErrorsAndCancellation) {
    EXPECT_THROW(ImageGenerator(open("tone.wav")), Error);
    ImageGenerator generator(open("upright.mov"));
    EXPECT_NO_THROW(generator.copyImage(s(0)));
    generator.cancelAllImageGeneration();
    try {
        generator.copyImage(s(1));
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_TRUE(isMediaCancellation(error));
    }
}

}  // namespace
}  // namespace zelvo
