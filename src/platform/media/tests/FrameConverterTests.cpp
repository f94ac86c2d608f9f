#include "platform/media/FrameConverter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zelvo {
namespace {

struct Matrix {
    double kr, kb;
};
constexpr Matrix kBT601{0.299, 0.114};
constexpr Matrix kBT709{0.2126, 0.0722};
constexpr Matrix kBT2020{0.2627, 0.0593};

// R, G, B of one sample by the colour space's own equations, in 0..255.
void expectedRgb(int y, int cb, int cr, Matrix m, bool full, double rgb[3]) {
    const double yy = full ? y / 255.0 : (y - 16) / 219.0;
    const double pb = full ? (cb - 128) / 255.0 : (cb - 128) / 224.0;
    const double pr = full ? (cr - 128) / 255.0 : (cr - 128) / 224.0;
    const double r = yy + 2 * (1 - m.kr) * pr;
    const double b = yy + 2 * (1 - m.kb) * pb;
    const double g = (yy - m.kr * r - m.kb * b) / (1 - m.kr - m.kb);
    const double out[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(out[i], 0.0, 1.0) * 255;
}

// A picture of one colour in any planar 8-bit format or NV12.
ff::FramePtr solidFrame(AVPixelFormat format, int width, int height, int y, int cb, int cr) {
    ff::FramePtr frame = ff::makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const int chromaHeight = -((-height) >> desc->log2_chroma_h);
    for (int row = 0; row < height; ++row) std::fill_n(frame->data[0] + row * frame->linesize[0], width, y);
    for (int row = 0; row < chromaHeight; ++row) {
        if (format == AV_PIX_FMT_NV12) {
            std::uint8_t* p = frame->data[1] + row * frame->linesize[1];
            for (int i = 0; i < frame->linesize[1] / 2; ++i) p[2 * i] = cb, p[2 * i + 1] = cr;
        } else {
            std::fill_n(frame->data[1] + row * frame->linesize[1], frame->linesize[1], cb);
            std::fill_n(frame->data[2] + row * frame->linesize[2], frame->linesize[2], cr);
        }
    }
    return frame;
}

TEST(FrameConverter, EachFormatMatrixAndRangeGivesTheColourSpacesOwnRgb) {
    struct Case {
        AVPixelFormat format;
        AVColorSpace space;
        AVColorRange range;
        Matrix matrix;
        bool full;
    };
    const Case cases[] = {
        {AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG, kBT601, false},
        {AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBT709, false},
        {AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, kBT709, true},
        {AV_PIX_FMT_YUVJ420P, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_UNSPECIFIED, kBT601, true},
        {AV_PIX_FMT_YUV420P, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, kBT2020, false},
        {AV_PIX_FMT_YUV422P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBT709, false},
        {AV_PIX_FMT_YUV444P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, kBT601, false},
        {AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, kBT709, false},  // swscale's path
    };
    // Saturated and mid colours; odd sizes leave a last chroma sample for one column and row. The
    // fixed-point matrices are good to about 4 levels on blue.
    const int samples[][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {126, 128, 128}, {200, 100, 160}};
    FrameConverter converter;
    for (const Case& c : cases) {
        for (const auto& s : samples) {
            ff::FramePtr frame = solidFrame(c.format, 9, 7, s[0], s[1], s[2]);
            ASSERT_TRUE(frame);
            frame->colorspace = c.space;
            frame->color_range = c.range;
            const auto pixels = converter.toBGRA(frame.get());
            ASSERT_EQ(pixels->width(), 9);
            ASSERT_EQ(pixels->height(), 7);
            double want[3];
            expectedRgb(s[0], s[1], s[2], c.matrix, c.full, want);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 6}, std::pair{4, 3}}) {
                const std::uint32_t p = pixels->pixel(x, y);
                EXPECT_EQ(p >> 24, 255u);
                const double got[3] = {double((p >> 16) & 0xff), double((p >> 8) & 0xff), double(p & 0xff)};
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(got[i], want[i], 4.0)
                        << av_get_pix_fmt_name(c.format) << " space " << c.space << " range " << c.range
                        << " sample " << s[0] << "," << s[1] << "," << s[2] << " channel " << i;
            }
        }
    }
}

TEST(FrameConverter, ChromaEdgesAreInterpolatedNotRepeated) {
    // Left half red, right half blue in 4:2:0: the pixels beside the edge blend the two.
    ff::FramePtr frame = solidFrame(AV_PIX_FMT_YUV420P, 16, 4, 63, 102, 240);
    ASSERT_TRUE(frame);
    for (int row = 0; row < 2; ++row) {
        std::fill_n(frame->data[0] + row * 2 * frame->linesize[0] + 8, 8, 32);
        std::fill_n(frame->data[0] + (row * 2 + 1) * frame->linesize[0] + 8, 8, 32);
        std::fill_n(frame->data[1] + row * frame->linesize[1] + 4, 4, 240);
        std::fill_n(frame->data[2] + row * frame->linesize[2] + 4, 4, 118);
    }
    FrameConverter converter;
    const auto pixels = converter.toBGRA(frame.get());
    const auto red = [&](int x) { return int((pixels->pixel(x, 1) >> 16) & 0xff); };
    EXPECT_GT(red(0), 200);
    EXPECT_LT(red(15), 40);
    // Nearest chroma would jump in one step between columns 7 and 8.
    EXPECT_GT(red(6) - red(7), 10);
    EXPECT_GT(red(7) - red(8), 10);
}

TEST(FrameConverter, ScaledPicturesStretchOrCoverWithEitherFilter) {
    // White, red, blue and white bands of four columns each in 4:2:0, with studio-range samples.
    ff::FramePtr frame = solidFrame(AV_PIX_FMT_YUV420P, 16, 8, 235, 128, 128);
    ASSERT_TRUE(frame);
    const int bands[2][3] = {{81, 90, 240}, {41, 240, 110}};  // red, blue
    for (int b = 0; b < 2; ++b) {
        for (int row = 0; row < 8; ++row)
            std::fill_n(frame->data[0] + row * frame->linesize[0] + 4 + 4 * b, 4, bands[b][0]);
        for (int row = 0; row < 4; ++row) {
            std::fill_n(frame->data[1] + row * frame->linesize[1] + 2 + 2 * b, 2, bands[b][1]);
            std::fill_n(frame->data[2] + row * frame->linesize[2] + 2 + 2 * b, 2, bands[b][2]);
        }
    }
    const auto channels = [](std::uint32_t p) {
        return std::array<int, 3>{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
    };
    const auto white = [&](std::uint32_t p) {
        const auto c = channels(p);
        return c[0] > 200 && c[1] > 200 && c[2] > 200;
    };
    const auto red = [&](std::uint32_t p) {
        const auto c = channels(p);
        return c[0] > 180 && c[2] < 90;
    };
    const auto blue = [&](std::uint32_t p) {
        const auto c = channels(p);
        return c[2] > 180 && c[0] < 90;
    };
    FrameConverter converter;
    for (const ScaleFilter filter : {ScaleFilter::Area, ScaleFilter::Fast}) {
        SCOPED_TRACE(filter == ScaleFilter::Area ? "area" : "fast");
        // Stretched to half the width: all four bands, narrower.
        auto pixels = converter.toBGRA(frame.get(), 8, 8, {FrameFit::Stretch, filter});
        ASSERT_EQ(pixels->width(), 8);
        ASSERT_EQ(pixels->height(), 8);
        EXPECT_TRUE(white(pixels->pixel(0, 4)));
        EXPECT_TRUE(red(pixels->pixel(2, 4)));
        EXPECT_TRUE(blue(pixels->pixel(5, 4)));
        EXPECT_TRUE(white(pixels->pixel(7, 4)));
        // Covering a square: the middle, the white sides cut off.
        pixels = converter.toBGRA(frame.get(), 4, 4, {FrameFit::Cover, filter});
        ASSERT_EQ(pixels->width(), 4);
        ASSERT_EQ(pixels->height(), 4);
        EXPECT_TRUE(red(pixels->pixel(0, 2)));
        EXPECT_TRUE(blue(pixels->pixel(3, 2)));
        // A cover of the picture's own proportions cuts nothing.
        pixels = converter.toBGRA(frame.get(), 8, 4, {FrameFit::Cover, filter});
        EXPECT_TRUE(white(pixels->pixel(0, 2)));
        EXPECT_TRUE(white(pixels->pixel(7, 2)));
    }
}

}  // namespace
}  // namespace zelvo
