#include "platform/media/BgraToYuv420.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zelvo {
namespace {

constexpr std::uint8_t kSentinel = 0x5a;

struct Exact {
    double y, cb, cr;
};

// The BT.709 limited-range formula in double precision, for one colour in 0..255.
Exact exact(double r, double g, double b) {
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16 + 219 * luma / 255, 128 + 224 * (b - luma) / (255 * 2 * (1 - 0.0722)),
            128 + 224 * (r - luma) / (255 * 2 * (1 - 0.2126))};
}

// A source raster with bytes past each row and planes with bytes past each row and past the last
// row, all of which the conversion must leave alone.
struct Frame {
    int width, height;
    std::ptrdiff_t sourceStride;
    std::vector<std::uint8_t> source;
    std::ptrdiff_t yStride, cStride;
    int chromaWidth, chromaHeight;
    std::vector<std::uint8_t> y, cb, cr;

    Frame(int w, int h, int sourcePadding, int planePadding)
        : width(w),
          height(h),
          sourceStride(std::ptrdiff_t(w) * 4 + sourcePadding),
          source(static_cast<std::size_t>(sourceStride * h), 0xab),
          yStride(w + planePadding),
          cStride((w + 1) / 2 + planePadding),
          chromaWidth((w + 1) / 2),
          chromaHeight((h + 1) / 2),
          y(static_cast<std::size_t>(yStride * (h + 1)), kSentinel),
          cb(static_cast<std::size_t>(cStride * (chromaHeight + 1)), kSentinel),
          cr(cb) {}

    std::uint8_t* pixel(int x, int row) { return source.data() + row * sourceStride + x * 4; }

    BgraImageView view() const { return {source.data(), sourceStride, width, height}; }
    Yuv420Planes planes() { return {y.data(), yStride, cb.data(), cStride, cr.data(), cStride}; }

    void convert(YuvInstructionSet set) { convertBgraToYuv420Rows(view(), planes(), 0, height, set); }

    int lumaAt(int x, int row) const { return y[static_cast<std::size_t>(row * yStride + x)]; }
    int cbAt(int x, int row) const { return cb[static_cast<std::size_t>(row * cStride + x)]; }
    int crAt(int x, int row) const { return cr[static_cast<std::size_t>(row * cStride + x)]; }

    // Every byte outside the visible samples still holds the sentinel.
    void expectOnlySamplesWritten() const {
        const auto check = [](const std::vector<std::uint8_t>& plane, std::ptrdiff_t stride, int w, int h,
                              const char* name) {
            for (std::size_t i = 0; i < plane.size(); ++i) {
                const bool inside = std::ptrdiff_t(i) / stride < h && std::ptrdiff_t(i) % stride < w;
                if (!inside && plane[i] != kSentinel) {
                    ADD_FAILURE() << name << " byte " << i << " outside the samples was written";
                    return;
                }
            }
        };
        check(y, yStride, width, height, "Y");
        check(cb, cStride, chromaWidth, chromaHeight, "Cb");
        check(cr, cStride, chromaWidth, chromaHeight, "Cr");
    }

    // Every sample against the formula over the source pixels, chroma over the pixels of its block.
    void expectExact(double tolerance) const {
        int worst = 0;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = source.data() + row * sourceStride + x * 4;
                const double expected = exact(p[2], p[1], p[0]).y;
                if (std::abs(lumaAt(x, row) - expected) > tolerance && worst++ < 5)
                    ADD_FAILURE() << "Y at " << x << "," << row << ": " << lumaAt(x, row) << " for "
                                  << expected;
            }
        }
        for (int row = 0; row < chromaHeight; ++row) {
            for (int x = 0; x < chromaWidth; ++x) {
                double sums[3] = {};
                int count = 0;
                for (int sy = 2 * row; sy < std::min(2 * row + 2, height); ++sy) {
                    for (int sx = 2 * x; sx < std::min(2 * x + 2, width); ++sx, ++count) {
                        const std::uint8_t* p = source.data() + sy * sourceStride + sx * 4;
                        for (int c = 0; c < 3; ++c) sums[c] += p[c];
                    }
                }
                const Exact e = exact(sums[2] / count, sums[1] / count, sums[0] / count);
                if ((std::abs(cbAt(x, row) - e.cb) > tolerance ||
                     std::abs(crAt(x, row) - e.cr) > tolerance) &&
                    worst++ < 5) {
                    ADD_FAILURE() << "chroma at " << x << "," << row << ": " << cbAt(x, row) << "/"
                                  << crAt(x, row) << " for " << e.cb << "/" << e.cr;
                }
            }
        }
    }
};

// Rounded to nearest, the fixed-point error stays far below a hundredth of a level.
constexpr double kRounded = 0.51;

// Every set; one the processor lacks runs as the best below it.
constexpr YuvInstructionSet kSets[] = {YuvInstructionSet::Scalar, YuvInstructionSet::Sse2,
                                       YuvInstructionSet::Avx2};

TEST(BgraToYuv420, ConvertsReferenceColoursAndIgnoresAlpha) {
    const struct {
        const char* name;
        std::uint8_t r, g, b, a;
        int y, cb, cr;
    } cases[] = {
        {"black", 0, 0, 0, 255, 16, 128, 128},
        {"white", 255, 255, 255, 255, 235, 128, 128},
        {"grey", 128, 128, 128, 255, 126, 128, 128},
        {"red", 255, 0, 0, 255, 63, 102, 240},
        {"green", 0, 255, 0, 255, 173, 42, 26},
        {"blue", 0, 0, 255, 255, 32, 240, 118},
        {"yellow", 255, 255, 0, 255, 219, 16, 138},
        {"cyan", 0, 255, 255, 255, 188, 154, 16},
        {"magenta", 255, 0, 255, 255, 78, 214, 230},
        {"transparent white", 255, 255, 255, 0, 235, 128, 128},
        {"half alpha red", 255, 0, 0, 128, 63, 102, 240},
    };
    for (const auto& c : cases) {
        Frame frame(41, 4, 0, 0);  // vector steps of each width and a scalar edge on each row
        for (int row = 0; row < frame.height; ++row) {
            for (int x = 0; x < frame.width; ++x) {
                std::uint8_t* p = frame.pixel(x, row);
                p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
            }
        }
        for (const YuvInstructionSet set : kSets) {
            SCOPED_TRACE(testing::Message() << c.name << " with " << yuvInstructionSetName(set));
            frame.convert(set);
            for (int row = 0; row < frame.height; ++row) {
                for (int x = 0; x < frame.width; ++x) ASSERT_EQ(frame.lumaAt(x, row), c.y) << x << "," << row;
            }
            for (int row = 0; row < frame.chromaHeight; ++row) {
                for (int x = 0; x < frame.chromaWidth; ++x) {
                    ASSERT_EQ(frame.cbAt(x, row), c.cb) << x << "," << row;
                    ASSERT_EQ(frame.crAt(x, row), c.cr) << x << "," << row;
                }
            }
            frame.expectExact(kRounded);
        }
    }
}

TEST(BgraToYuv420, RandomPixelsOfAnySizeAndStrideMatchTheFormula) {
    const struct {
        int width, height, sourcePadding, planePadding;
    } cases[] = {
        {1, 1, 0, 0},   {3, 3, 0, 0},     {5, 2, 0, 0},   {2, 1, 4, 3},  {1, 7, 12, 1},
        {8, 2, 0, 0},   {9, 3, 28, 5},    {16, 16, 0, 0}, {17, 5, 4, 7}, {33, 7, 60, 64},
        {64, 36, 0, 0}, {127, 9, 100, 1}, {24, 3, 0, 0},  {31, 2, 4, 0},
    };
    std::mt19937 random(1709);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " padding " << c.sourcePadding << "/"
                                        << c.planePadding);
        Frame frame(c.width, c.height, c.sourcePadding, c.planePadding);
        for (int row = 0; row < c.height; ++row) {
            for (int x = 0; x < c.width * 4; ++x)
                frame.pixel(0, row)[x] = static_cast<std::uint8_t>(byte(random));
        }
        Frame scalar = frame;
        scalar.convert(YuvInstructionSet::Scalar);
        for (const YuvInstructionSet set : kSets) {
            SCOPED_TRACE(yuvInstructionSetName(set));
            Frame converted = frame;
            converted.convert(set);
            converted.expectExact(kRounded);
            converted.expectOnlySamplesWritten();
            // Every set computes the same integers.
            EXPECT_EQ(converted.y, scalar.y);
            EXPECT_EQ(converted.cb, scalar.cb);
            EXPECT_EQ(converted.cr, scalar.cr);
        }
    }
}

TEST(BgraToYuv420, ExtremeChannelsAndSharpEdgesStayInRange) {
    // Saturated neighbours inside one chroma block: the sums must neither wrap nor clip.
    Frame frame(32, 6, 0, 0);
    const std::uint8_t patterns[][4] = {
        {0, 0, 255, 0}, {255, 255, 0, 255},   {255, 0, 255, 255},
        {0, 255, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0},
    };
    for (int row = 0; row < frame.height; ++row) {
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* pattern = patterns[(x * 5 + row * 3) % std::size(patterns)];
            std::copy(pattern, pattern + 4, frame.pixel(x, row));
        }
    }
    for (const YuvInstructionSet set : kSets) {
        SCOPED_TRACE(yuvInstructionSetName(set));
        frame.convert(set);
        frame.expectExact(kRounded);
    }
}

TEST(BgraToYuv420, BandsOfRowPairsAddUpToTheWholeFrame) {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const int height : {7, 8}) {
        SCOPED_TRACE(height);
        Frame whole(21, height, 8, 3);
        for (auto& value : whole.source) value = static_cast<std::uint8_t>(byte(random));
        whole.convert(bestYuvInstructionSet());

        Frame banded = whole;
        std::fill(banded.y.begin(), banded.y.end(), kSentinel);
        std::fill(banded.cb.begin(), banded.cb.end(), kSentinel);
        std::fill(banded.cr.begin(), banded.cr.end(), kSentinel);
        convertBgraToYuv420Rows(banded.view(), banded.planes(), 2, 6);
        // Only the band's rows are written so far.
        EXPECT_EQ(banded.lumaAt(0, 1), kSentinel);
        EXPECT_EQ(banded.lumaAt(0, 6), kSentinel);
        EXPECT_EQ(banded.cbAt(0, 0), kSentinel);
        EXPECT_EQ(banded.cbAt(0, 3), kSentinel);
        EXPECT_EQ(banded.lumaAt(5, 2), whole.lumaAt(5, 2));
        convertBgraToYuv420Rows(banded.view(), banded.planes(), 6, height);
        convertBgraToYuv420Rows(banded.view(), banded.planes(), 0, 2);
        EXPECT_EQ(banded.y, whole.y);
        EXPECT_EQ(banded.cb, whole.cb);
        EXPECT_EQ(banded.cr, whole.cr);
    }
}

}  // namespace
}  // namespace zelvo
