#include "DecodedMedia.h"
#include "FixtureMedia.h"
#include "platform/media/GifWriter.h"
#include "platform/media/WriterError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace zelvo {
namespace {

using fixture::frameColour;
using fixture::frameIndexOfColour;
using fixture::TestFolder;

std::shared_ptr<PixelBuffer> colourFrame(int width, int height, std::uint32_t argb) {
    auto frame = PixelBuffer::create(width, height);
    frame->fill(argb);
    return frame;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t fileCount(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The loop count of the NETSCAPE2.0 block, -1 without one.
int loopCountOf(const std::filesystem::path& path) {
    const std::string bytes = readText(path);
    const auto at = bytes.find("NETSCAPE2.0");
    if (at == std::string::npos || at + 15 >= bytes.size()) return -1;
    return static_cast<unsigned char>(bytes[at + 13]) | static_cast<unsigned char>(bytes[at + 14]) << 8;
}

Error caught(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e;
    }
    return Error("none", 0, "nothing thrown");
}

TEST(GifWriter, DelaysAreHundredthsWithTheRoundingCarried) {
    TestFolder folder;
    const struct {
        double fps;
        int frames;
        int totalCs;
    } cases[] = {{15, 15, 100}, {30, 30, 100}, {12, 6, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        const auto path = folder.file("t" + std::to_string(int(c.fps)) + ".gif");
        GifWriter writer(path);
        for (int k = 0; k < c.frames; ++k) writer.addFrame(*colourFrame(40, 30, frameColour(k)), 1.0 / c.fps);
        EXPECT_EQ(writer.frameCount(), c.frames);
        writer.finish();

        const decoded::Media media = decoded::decode(path);
        ASSERT_EQ(media.pictures.size(), std::size_t(c.frames));
        int totalCs = 0;
        for (int k = 0; k < c.frames; ++k) {
            const auto& picture = media.pictures[std::size_t(k)];
            // Frame k starts at the exact time rounded to a hundredth; no drift builds up.
            EXPECT_NEAR(picture.time, std::round(k * 100.0 / c.fps) / 100.0, 1e-9) << k;
            const int cs = int(std::lround(picture.duration * 100));
            EXPECT_LE(std::abs(cs - 100.0 / c.fps), 1.0) << k;
            totalCs += cs;
            EXPECT_EQ(frameIndexOfColour(picture.pixels->pixel(20, 15)), k);
        }
        EXPECT_EQ(totalCs, c.totalCs);
    }
}

TEST(GifWriter, WritesTheLoopCount) {
    TestFolder folder;
    for (int loops : {0, 3}) {
        const auto path = folder.file("loop" + std::to_string(loops) + ".gif");
        GifWriterSettings settings;
        settings.loopCount = loops;
        GifWriter writer(path, settings);
        writer.addFrame(*colourFrame(8, 8, frameColour(1)), 0.1);
        writer.addFrame(*colourFrame(8, 8, frameColour(2)), 0.1);
        writer.finish();
        EXPECT_EQ(loopCountOf(path), loops);
    }
}

TEST(GifWriter, EachFrameGetsItsOwnPalette) {
    // Two frames of 256 levels each, 512 colours in all: more than one palette can hold.
    auto red = PixelBuffer::create(256, 16);
    auto blue = PixelBuffer::create(256, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 256; ++x) {
            red->setPixel(x, y, 0xff000000u | std::uint32_t(x) << 16 | 0x40u << 8);
            blue->setPixel(x, y, 0xff000000u | 0x20u << 8 | std::uint32_t(255 - x));
        }
    }
    TestFolder folder;
    GifWriter writer(folder.file("ramps.gif"));
    writer.addFrame(*red, 0.5);
    writer.addFrame(*blue, 0.5);
    writer.finish();

    const decoded::Media media = decoded::decode(folder.file("ramps.gif"));
    ASSERT_EQ(media.pictures.size(), 2u);
    const PixelBuffer* sources[] = {red.get(), blue.get()};
    for (int f = 0; f < 2; ++f) {
        double squared = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 256; ++x) {
                const std::uint32_t a = sources[f]->pixel(x, y);
                const std::uint32_t b = media.pictures[std::size_t(f)].pixels->pixel(x, y);
                for (int shift : {0, 8, 16}) {
                    const double d = double((a >> shift) & 0xff) - double((b >> shift) & 0xff);
                    squared += d * d;
                }
            }
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (256 * 16 * 3)));
        EXPECT_GT(psnr, 45) << "frame " << f;
    }
}

TEST(GifWriter, AFrameBackOnTheFirstPaletteAfterAnotherKeepsItsColours) {
    // A blinking caret: the third frame is the first again. The encoder would store it as the
    // difference to the second frame by palette index, which means other colours there.
    auto first = PixelBuffer::create(32, 8);
    auto second = PixelBuffer::create(32, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x) {
            first->setPixel(x, y, x < 16 ? 0xffff0000u : 0xff00ff00u);
            second->setPixel(x, y, x < 16 ? 0xff0000ffu : 0xffffff00u);
        }
    }
    TestFolder folder;
    GifWriter writer(folder.file("blink.gif"));
    writer.addFrame(*first, 0.1);
    writer.addFrame(*second, 0.1);
    writer.addFrame(*first, 0.1);
    writer.finish();
    const decoded::Media media = decoded::decode(folder.file("blink.gif"));
    ASSERT_EQ(media.pictures.size(), 3u);
    for (int f : {0, 2}) {
        EXPECT_EQ(media.pictures[std::size_t(f)].pixels->pixel(4, 4) & 0xffffffu, 0xff0000u) << f;
        EXPECT_EQ(media.pictures[std::size_t(f)].pixels->pixel(20, 4) & 0xffffffu, 0x00ff00u) << f;
    }
    EXPECT_EQ(media.pictures[1].pixels->pixel(4, 4) & 0xffffffu, 0x0000ffu);
}

TEST(GifWriter, CancelAndFailuresLeaveTheOldFile) {
    TestFolder folder;
    const auto path = folder.file("anim.gif");
    std::ofstream(path) << "old gif";
    {
        GifWriter writer(path);
        writer.addFrame(*colourFrame(16, 16, frameColour(0)), 0.1);
        // A frame of another size or without a delay is refused; the writer goes on.
        EXPECT_EQ(caught([&] { writer.addFrame(*colourFrame(17, 16, frameColour(1)), 0.1); }).code(),
                  int(WriterErrorCode::InvalidSettings));
        EXPECT_EQ(caught([&] { writer.addFrame(*colourFrame(16, 16, frameColour(1)), 0); }).code(),
                  int(WriterErrorCode::InvalidSettings));
        writer.addFrame(*colourFrame(16, 16, frameColour(1)), 0.1);
        EXPECT_EQ(fileCount(folder.path()), 2u);
        writer.cancel();
        EXPECT_EQ(fileCount(folder.path()), 1u);
        EXPECT_EQ(caught([&] { writer.addFrame(*colourFrame(16, 16, frameColour(2)), 0.1); }).code(),
                  int(WriterErrorCode::Cancelled));
        EXPECT_EQ(caught([&] { writer.finish(); }).code(), int(WriterErrorCode::Cancelled));
    }
    {
        GifWriter abandoned(path);
        abandoned.addFrame(*colourFrame(16, 16, frameColour(0)), 0.1);
    }
    {
        GifWriter empty(path);
        EXPECT_EQ(caught([&] { empty.finish(); }).code(), int(WriterErrorCode::WriteFailed));
    }
    EXPECT_EQ(readText(path), "old gif");
    EXPECT_EQ(fileCount(folder.path()), 1u);

    GifWriter writer(path);
    writer.addFrame(*colourFrame(16, 16, frameColour(3)), 0.1);
    writer.finish();
    EXPECT_EQ(readText(path).substr(0, 6), "GIF89a");
    EXPECT_EQ(fileCount(folder.path()), 1u);

    EXPECT_EQ(caught([&] { GifWriter(folder.file("gone") / "a.gif"); }).code(),
              int(WriterErrorCode::CannotCreateFile));
}

}  // namespace
}  // namespace zelvo
