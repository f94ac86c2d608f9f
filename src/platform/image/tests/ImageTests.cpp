#include "platform/image/Image.h"
#include "platform/image/ImagePixels.h"

#include "ImageFixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

namespace zelvo {
namespace {

using fixture::alphaOf;
using fixture::argb;
using fixture::blueOf;
using fixture::filled;
using fixture::greenOf;
using fixture::near;
using fixture::painted;
using fixture::redOf;

constexpr std::uint32_t kRed = 0xffff0000u;
constexpr std::uint32_t kBlue = 0xff0000ffu;
constexpr std::uint32_t kWhite = 0xffffffffu;

TEST(ImageGeometry, PixelsKeepTheirPlaceAndExtent) {
    const Image im = painted(4, 3, [](int x, int y) { return argb(255, x * 10, y * 10, 0); }, {10, 20});
    EXPECT_EQ(im.extent(), Rect(10, 20, 4, 3));
    EXPECT_EQ(im.pixelAt(10, 20), argb(255, 0, 0, 0));
    EXPECT_EQ(im.pixelAt(13, 22), argb(255, 30, 20, 0));
    EXPECT_EQ(im.pixelAt(9, 20), 0u) << "transparent outside the extent";
    EXPECT_EQ(im.pixelAt(14, 20), 0u);
}

TEST(ImageGeometry, CropSharesPixelsAndKeepsPixelsWhoseCentresAreInside) {
    const Image im = painted(10, 10, [](int x, int y) { return argb(255, x, y, 0); });
    const Image crop = im.cropped(Rect(2.4, 3.6, 3.2, 2.0));
    EXPECT_DOUBLE_EQ(crop.extent().minX(), 2.4);
    EXPECT_DOUBLE_EQ(crop.extent().maxX(), 5.6);
    EXPECT_DOUBLE_EQ(crop.extent().minY(), 3.6);
    EXPECT_DOUBLE_EQ(crop.extent().maxY(), 5.6);
    // Centres 2.5 .. 5.5 in x and 4.5 .. 5.5 in y.
    EXPECT_EQ(crop.pixelBounds(), (PixelRect{2, 4, 4, 2}));
    EXPECT_EQ(crop.pixelAt(2, 4), argb(255, 2, 4, 0));
    EXPECT_EQ(crop.pixelAt(5, 5), argb(255, 5, 5, 0));
    EXPECT_EQ(crop.pixelAt(6, 5), 0u);
    EXPECT_EQ(crop.pixelAt(2, 3), 0u);
    EXPECT_TRUE(im.cropped(Rect(20, 20, 5, 5)).isEmpty());
}

TEST(ImageGeometry, FractionalTranslationResamplesBilinearly) {
    const Image im = filled(2, 1, kWhite).translated(0.5, 0);
    EXPECT_EQ(im.extent(), Rect(0.5, 0, 2, 1));
    // Pixel 0's centre (0.5) is on the extent's edge: half covered. Pixel 1 is fully covered.
    EXPECT_TRUE(near(im.pixelAt(0, 0), argb(128, 128, 128, 128), 1));
    EXPECT_EQ(im.pixelAt(1, 0), kWhite);
    const Image back = im.translated(-0.5, 0);
    EXPECT_EQ(back.pixelAt(0, 0), kWhite) << "whole steps undo the offset without loss";
}

TEST(ImageGeometry, ScaleAndRotationMapThePlane) {
    // A 4x4 image with a red left half and a blue right half.
    const Image im = painted(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; });
    const Image big = im.transformed(AffineTransform::scale(2, 2));
    EXPECT_EQ(big.extent(), Rect(0, 0, 8, 8));
    EXPECT_EQ(big.pixelAt(1, 4), kRed);
    EXPECT_EQ(big.pixelAt(6, 4), kBlue);
    // A quarter turn about the origin sends +x to +y: the red half ends up on top.
    const Image turned = im.transformed(AffineTransform::rotation(M_PI / 2));
    EXPECT_NEAR(turned.extent().minX(), -4, 1e-9);
    EXPECT_NEAR(turned.extent().minY(), 0, 1e-9);
    EXPECT_TRUE(near(turned.pixelAt(-2, 0), kRed, 1));
    EXPECT_TRUE(near(turned.pixelAt(-2, 3), kBlue, 1));
}

TEST(ImageGeometry, CroppingATransformRendersOnlyWhatIsAskedForWithTheSamePixels) {
    const Image im = painted(64, 36, [](int x, int y) { return argb(255, x * 4, y * 7, (x * y) & 0xff); });
    const AffineTransform zoom = AffineTransform::translation(-20, -10)
                                     .concatenated(AffineTransform::scale(1.6, 1.6))
                                     .concatenated(AffineTransform::translation(20, 10))
                                     .concatenated(AffineTransform::rotation(0.05));
    const Image whole = im.transformed(zoom).rendered();
    const Image part = im.transformed(zoom).cropped(Rect(10, 5, 30, 20));
    EXPECT_EQ(part.pixelBounds(), (PixelRect{10, 5, 30, 20}));
    for (int y = 5; y < 25; y += 3) {
        for (int x = 10; x < 40; x += 4) EXPECT_EQ(part.pixelAt(x, y), whole.pixelAt(x, y)) << x << "," << y;
    }
}

TEST(ImageGeometry, TransformsOfEndlessImagesKeepTheirExtension) {
    const Image edge = painted(4, 4, [](int x, int) { return x < 2 ? kRed : kBlue; }).clampedToExtent();
    const Image turned = edge.transformed(AffineTransform::rotation(M_PI / 4));
    EXPECT_TRUE(turned.isInfinite());
    // Far along +x (source: beyond the right, blue edge) and far along -x (the red edge).
    EXPECT_TRUE(near(turned.pixelAt(300, 300), kBlue, 1));
    EXPECT_TRUE(near(turned.pixelAt(-300, -300), kRed, 1));
    const Image onColour = filled(2, 2, kRed).composited(Image::solid(Color{0, 1, 0, 1}));
    EXPECT_EQ(onColour.transformed(AffineTransform::scale(3, 3)).pixelAt(-50, 40), 0xff00ff00u);
}

TEST(ImageGeometry, ShrinkingAveragesInsteadOfAliasing) {
    // One-pixel stripes of black and white shrunk to a quarter read as mid grey, not as stripes.
    const Image stripes = painted(64, 64, [](int x, int) { return x % 2 ? kWhite : 0xff000000u; });
    const Image small = stripes.transformed(AffineTransform::scale(0.25, 0.25));
    EXPECT_EQ(small.extent(), Rect(0, 0, 16, 16));
    for (int x = 0; x < 16; x += 3) EXPECT_TRUE(near(small.pixelAt(x, 8), 0xff808080u, 3)) << x;
}

TEST(ImageGeometry, BlockAveragesAreExactAndCountMissingEdgePixelsAsClear) {
    std::uint32_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const auto& [width, height, block] :
         {std::tuple{13, 7, 2}, {67, 9, 2}, {37, 21, 5}, {3, 3, 4}, {40, 9, 3}, {40, 33, 16}}) {
        auto source = Image::acquireBuffer(width + 3, height + 2);
        for (int y = 0; y < source->height(); ++y)
            for (int x = 0; x < source->width(); ++x) source->setPixel(x, y, next() | 0xff000000u);
        const int outWidth = (width + block - 1) / block, outHeight = (height + block - 1) / block;
        auto out = Image::acquireBuffer(outWidth, outHeight);
        pixels::averageBlocks(*source, 2, 1, width, height, block, *out);
        for (int oy = 0; oy < outHeight; ++oy) {
            for (int ox = 0; ox < outWidth; ++ox) {
                std::uint32_t want = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    std::uint32_t sum = 0;
                    for (int y = oy * block; y < std::min(height, (oy + 1) * block); ++y)
                        for (int x = ox * block; x < std::min(width, (ox + 1) * block); ++x)
                            sum += (source->pixel(2 + x, 1 + y) >> shift) & 0xff;
                    want |= ((sum + block * block / 2) / (block * block)) << shift;
                }
                ASSERT_EQ(out->pixel(ox, oy), want)
                    << width << "x" << height << "/" << block << " " << ox << "," << oy;
            }
        }
    }
}

TEST(ImageGeometry, PremultipliedEdgesHaveNoDarkFringe) {
    // A white square rotated and scaled by fractional amounts, laid over white: anti-aliased edges
    // must blend to white, never to grey.
    const Image square = filled(10, 10, kWhite);
    const Image moved =
        square.transformed(AffineTransform::rotation(0.3).concatenated(AffineTransform::scale(1.37, 1.37)))
            .translated(5.3, 5.7);
    const Image onWhite = moved.composited(Image::solid(Color::white(), Rect(-10, -10, 40, 40)));
    for (int y = -5; y < 25; ++y) {
        for (int x = -5; x < 25; ++x) ASSERT_TRUE(near(onWhite.pixelAt(x, y), kWhite, 1)) << x << "," << y;
    }
}

TEST(ImageGeometry, ClampRepeatsEdgesOutwards) {
    const Image im =
        painted(2, 2, [](int x, int y) { return argb(255, x * 200, y * 200, 0); }).clampedToExtent();
    EXPECT_TRUE(im.isInfinite());
    EXPECT_EQ(im.pixelAt(-5, -5), argb(255, 0, 0, 0));
    EXPECT_EQ(im.pixelAt(9, -3), argb(255, 200, 0, 0));
    EXPECT_EQ(im.pixelAt(9, 9), argb(255, 200, 200, 0));
    const Image back = im.cropped(Rect(-1, 0, 4, 1));
    EXPECT_EQ(back.pixelBounds(), (PixelRect{-1, 0, 4, 1}));
    EXPECT_EQ(back.pixelAt(2, 0), argb(255, 200, 0, 0));
}

TEST(ImageGeometry, AxisAlignedScalingMatchesExactBilinearSampling) {
    // A premultiplied pattern with varying alpha, scaled and moved (or only moved) by fractional
    // amounts; every pixel around it, edges included, against bilinear sampling worked out in double
    // precision.
    constexpr int kW = 23, kH = 17;
    const auto pattern = [](int x, int y) {
        const int a = 40 + (x * 37 + y * 11) % 216;
        return argb(a, (x * 53 + y * 7) % (a + 1), (x * 13 + y * 29) % (a + 1), (x * y) % (a + 1));
    };
    const Image source = painted(kW, kH, pattern);
    struct Case {
        double sx, sy, tx, ty;
        bool clamp;
    };
    const Case cases[] = {{1.7, 1.7, 3.3, 2.6, false},
                          {0.6, 0.8, -1.25, 4.4, false},
                          {3.0, 0.55, 0.5, 0.5, false},
                          {1.37, 2.2, 5.9, -3.1, true},
                          {0.75, 0.75, 0, 0, true},
                          {1, 1, 2.3, -1.6, false},  // moved only
                          {1, 1, 0.5, 0.25, true}};
    for (const Case& c : cases) {
        const Image base = c.clamp ? source.clampedToExtent() : source;
        const Image scaled = base.transformed(AffineTransform::scale(c.sx, c.sy)).translated(c.tx, c.ty);
        const PixelRect area{-4, -4, int(kW * c.sx) + 12, int(kH * c.sy) + 12};
        const PixelBufferRef out =
            (c.clamp ? scaled.cropped(Rect(-4, -4, area.width, area.height)) : scaled).render(area);
        ASSERT_TRUE(out);
        const auto tap = [&](int x, int y, int shift) -> double {
            if (x < 0 || y < 0 || x >= kW || y >= kH) {
                if (!c.clamp) return 0;
                x = std::clamp(x, 0, kW - 1);
                y = std::clamp(y, 0, kH - 1);
            }
            return double((pattern(x, y) >> shift) & 0xff);
        };
        for (int row = 0; row < area.height; ++row) {
            for (int col = 0; col < area.width; ++col) {
                const double u = (area.x + col + 0.5 - c.tx) / c.sx - 0.5;
                const double v = (area.y + row + 0.5 - c.ty) / c.sy - 0.5;
                const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
                const double fu = u - u0, fv = v - v0;
                const std::uint32_t got = out->pixel(col, row);
                // Pixels whose centres lie beyond the extent are clear; those on its edge may go
                // either way with rounding.
                const double inU = std::min(u + 0.5, kW - 0.5 - u), inV = std::min(v + 0.5, kH - 0.5 - v);
                if (!c.clamp && std::min(inU, inV) < 1e-9) {
                    if (std::min(inU, inV) < -1e-9) {
                        ASSERT_EQ(got, 0u) << col << "," << row;
                    }
                    continue;
                }
                for (int shift = 0; shift < 32; shift += 8) {
                    const double want =
                        (tap(u0, v0, shift) * (1 - fu) + tap(u0 + 1, v0, shift) * fu) * (1 - fv) +
                        (tap(u0, v0 + 1, shift) * (1 - fu) + tap(u0 + 1, v0 + 1, shift) * fu) * fv;
                    ASSERT_NEAR(double((got >> shift) & 0xff), want, 2.0)
                        << "scale " << c.sx << "x" << c.sy << " at " << col << "," << row << " channel "
                        << shift;
                }
            }
        }
    }
}

TEST(ImageGeometry, OversizedOrNonFiniteRequestsGiveNothing) {
    const Image im = filled(10, 10, kWhite);
    EXPECT_TRUE(im.transformed(AffineTransform::scale(1e5, 1e5)).rendered().isEmpty());
    // A small part of it renders as usual.
    EXPECT_EQ(im.transformed(AffineTransform::scale(1e5, 1e5))
                  .cropped(Rect(1e5, 1e5, 4, 4))
                  .pixelAt(100002, 100002),
              kWhite);
    EXPECT_TRUE(im.transformed(AffineTransform{NAN, 0, 0, 1, 0, 0}).isEmpty());
    EXPECT_TRUE(im.translated(INFINITY, 0).isEmpty());
    EXPECT_EQ(im.gaussianBlurred(INFINITY).extent(), Rect(-1500, -1500, 3010, 3010))
        << "the radius is capped";
    EXPECT_TRUE(Image::solid(Color::white(), Rect(0, 0, 1e7, 1e7)).gaussianBlurred(2).isEmpty());
}

TEST(ImageGeometry, QImageBridgeSharesPixels) {
    const Image im = painted(3, 2, [](int x, int y) { return argb(255, x, y, 7); }, {4, 5});
    const QImage q = im.toQImage();
    ASSERT_EQ(q.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(q.size(), QSize(3, 2));
    EXPECT_EQ(q.pixel(2, 1), argb(255, 2, 1, 7));
    EXPECT_EQ(q.constBits(), im.toQImage().constBits()) << "no copy for evaluated pixels";
    const Image copy = Image::fromQImage(q, {4, 5});
    EXPECT_EQ(copy.pixelAt(6, 6), argb(255, 2, 1, 7));
    EXPECT_TRUE(Image::solid(Color::white()).toQImage().isNull());
}

TEST(ImageCompositing, SourceOverTable) {
    struct Case {
        std::uint32_t top, bottom, expected;
    };
    const Case cases[] = {
        {kRed, kBlue, kRed},
        {0u, kBlue, kBlue},
        {argb(128, 128, 0, 0), kBlue, argb(255, 128, 0, 127)},
        {argb(128, 0, 0, 128), argb(128, 128, 0, 0), argb(192, 64, 0, 128)},
    };
    for (const Case& c : cases) {
        const Image out = filled(2, 2, c.top).composited(filled(2, 2, c.bottom));
        EXPECT_TRUE(near(out.pixelAt(1, 1), c.expected, 1)) << std::hex << c.top << " over " << c.bottom;
    }
}

TEST(ImageCompositing, SourceOverIsExactForAnyPremultipliedPair) {
    // Pseudo-random premultiplied pixels on an odd width, so that every lane and the tail are hit.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto pixel = [&](int, int) {
        const std::uint32_t a = next() & 0xff;
        const auto channel = [&] { return a == 0 ? 0u : next() % (a + 1); };
        return argb(int(a), int(channel()), int(channel()), int(channel()));
    };
    const Image top = painted(37, 5, pixel);
    const Image bottom = painted(37, 5, pixel);
    const Image out = top.composited(bottom);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 37; ++x) {
            const std::uint32_t s = top.pixelAt(x, y);
            const std::uint32_t d = bottom.pixelAt(x, y);
            std::uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double v = ((s >> shift) & 0xff) + ((d >> shift) & 0xff) * (255.0 - (s >> 24)) / 255.0;
                expected |= std::uint32_t(std::lround(v)) << shift;
            }
            ASSERT_EQ(out.pixelAt(x, y), expected) << x << "," << y;
        }
    }
}

TEST(ImageCompositing, RowBlendsAreExactInEveryLaneAndTail) {
    std::uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    std::vector<std::uint32_t> a(64), b(64), row(66), out(64);
    for (auto* v : {&a, &b, &row})
        for (std::uint32_t& p : *v) p = next();
    for (const int count : {1, 3, 4, 7, 8, 9, 31, 37, 64}) {
        for (const std::uint32_t f : {0u, 1u, 77u, 128u, 255u, 256u}) {
            pixels::blendRows(a.data(), b.data(), f, out.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[i], pixels::lerpWord(b[i], a[i], f)) << count << " " << f << " " << i;
        }
        std::vector<pixels::ColumnTap> taps(static_cast<std::size_t>(count));
        for (pixels::ColumnTap& tap : taps) tap = {int(next() % 65), next() % 257};
        pixels::blendTaps(row.data(), taps.data(), out.data(), count);
        for (int i = 0; i < count; ++i) {
            const pixels::ColumnTap& t = taps[std::size_t(i)];
            ASSERT_EQ(out[i], pixels::lerpWord(row[t.index + 1], row[t.index], t.weight))
                << count << " " << i;
        }
    }
}

TEST(ImageCompositing, MaskedRowEqualsItsReferenceInEveryLaneAndTail) {
    std::uint32_t seed = 4242;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto premultiplied = [&] {
        const std::uint32_t a = next() & 0xff;
        const auto channel = [&] { return a == 0 ? 0u : next() % (a + 1); };
        return a << 24 | channel() << 16 | channel() << 8 | channel();
    };
    // Mask alphas by position: runs of empty and whole words, which take the shortcuts, around edges
    // of partial ones, with the extreme partial levels 1 and 254 among them.
    struct MaskCase {
        const char* name;
        std::uint32_t (*alpha)(int i, std::uint32_t random);
    };
    const MaskCase masks[] = {
        {"random", [](int, std::uint32_t r) { return r & 0xff; }},
        {"edges", [](int, std::uint32_t r) { return (r & 1) != 0 ? 255u : 0u; }},
        {"levels", [](int i, std::uint32_t) { return std::uint32_t((i * 37) % 256); }},
        {"runs", [](int i, std::uint32_t r) { return i % 24 < 10 ? 255u : i % 24 < 16 ? 0u : r & 0xff; }},
        {"extremes", [](int i, std::uint32_t) { return i % 4 == 0 ? 1u : i % 4 == 1 ? 254u : i % 4 == 2 ? 0u : 255u; }},
        {"whole", [](int, std::uint32_t) { return 255u; }},
        {"empty", [](int, std::uint32_t) { return 0u; }},
    };
    constexpr int kMax = 67;
    for (const MaskCase& maskCase : masks) {
        std::vector<std::uint32_t> source(kMax), mask(kMax), target(kMax);
        for (int i = 0; i < kMax; ++i) {
            source[i] = premultiplied();
            // The mask's colour channels are not read.
            mask[i] = maskCase.alpha(i, next()) << 24 | (next() & 0xffffff);
            target[i] = premultiplied();
        }
        for (const int count : {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 37, 64, 67}) {
            std::vector<std::uint32_t> out = target;
            pixels::maskedOverRow(source.data(), mask.data(), out.data(), count);
            for (int i = 0; i < kMax; ++i) {
                const std::uint32_t expected =
                    i < count ? pixels::maskedOver(source[i], mask[i], target[i]) : target[i];
                ASSERT_EQ(out[i], expected) << maskCase.name << " count " << count << " at " << i;
            }
        }
    }
}

TEST(ImageCompositing, UnionOfExtentsAndInfiniteBackgrounds) {
    const Image top = filled(2, 2, kRed, {3, 3});
    const Image bottom = filled(2, 2, kBlue, {0, 0});
    const Image out = top.composited(bottom);
    EXPECT_EQ(out.extent(), Rect(0, 0, 5, 5));
    EXPECT_EQ(out.pixelAt(0, 0), kBlue);
    EXPECT_EQ(out.pixelAt(4, 4), kRed);
    EXPECT_EQ(out.pixelAt(0, 4), 0u);
    // Over an endless colour the result stays endless and keeps that colour beyond the top image.
    const Image onGreen = top.composited(Image::solid(Color{0, 1, 0, 1}));
    EXPECT_TRUE(onGreen.isInfinite());
    EXPECT_EQ(onGreen.pixelAt(-100, 50), 0xff00ff00u);
    EXPECT_EQ(onGreen.pixelAt(3, 4), kRed);
    const Image faded = Image::solid(Color::black().withAlpha(0.5), Rect(0, 0, 4, 4)).composited(bottom);
    EXPECT_TRUE(near(faded.pixelAt(1, 1), argb(255, 0, 0, 128), 1));
}

TEST(ImageCompositing, ScreenBlend) {
    const Image out =
        filled(1, 1, argb(255, 128, 0, 255)).screenBlended(filled(1, 1, argb(255, 128, 255, 0)));
    EXPECT_TRUE(near(out.pixelAt(0, 0), argb(255, 192, 255, 255), 1));
}

TEST(ImageCompositing, BlendWithMaskUsesLuminanceOrAlpha) {
    const Image input = filled(4, 1, kRed);
    const Image background = filled(4, 1, kBlue);
    // White, black, mid grey, and (beyond the mask's extent) nothing.
    const Image mask = painted(3, 1, [](int x, int) {
        return x == 0 ? kWhite : x == 1 ? 0xff000000u : 0xff808080u;
    });
    const Image out = input.blendedWithMask(background, mask);
    EXPECT_EQ(out.pixelAt(0, 0), kRed);
    EXPECT_EQ(out.pixelAt(1, 0), kBlue);
    EXPECT_TRUE(near(out.pixelAt(2, 0), argb(255, 128, 0, 127), 1));
    EXPECT_EQ(out.pixelAt(3, 0), kBlue);
    // Masking onto a clear background cuts the input to the mask's shape.
    const Image cut = input.blendedWithMask(Image::solid(Color::clear(), input.extent()), mask);
    EXPECT_EQ(cut.pixelAt(1, 0), 0u);
    EXPECT_EQ(cut.pixelAt(3, 0), 0u);
    const Image alphaMask = filled(4, 1, argb(64, 0, 0, 0));
    EXPECT_TRUE(near(input.blendedWithMask(background, alphaMask, MaskChannel::Alpha).pixelAt(0, 0),
                     argb(255, 64, 0, 191), 1));
    EXPECT_EQ(input.blendedWithMask(background, alphaMask, MaskChannel::Luminance).pixelAt(0, 0), kBlue)
        << "a black mask is empty by luminance whatever its alpha";
}

TEST(ImageCompositing, MaskedDrawingScalesEachPixelByTheMaskThenLaysItOver) {
    // Rows whose length is no multiple of four, with runs of empty, full and partial mask levels,
    // over a background that is itself translucent.
    constexpr int kW = 37, kH = 5;
    const auto top = [](int x, int y) {
        return x % 5 == 0 ? argb(255, 200, 10 * y, 30) : argb(120, 100, 60, 20);
    };
    const auto level = [](int x) { return x < 8 ? 255 : x < 12 ? 0 : x < 20 ? (x * 29) % 256 : 255; };
    const auto background = [](int x, int y) { return argb(128, 64, 0, (x + y) % 100); };
    const Image mask = painted(kW - 3, kH, [&](int x, int) { return argb(level(x), 0, 0, 0); }, {2, 0});
    auto target = Image::acquireBuffer(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) reinterpret_cast<std::uint32_t*>(target->row(y))[x] = background(x, y);
    painted(kW, kH, top).drawMaskedOnto(*target, 0, 0, mask);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t l = x < 2 || x >= kW - 1 ? 0u : std::uint32_t(level(x - 2));
            const std::uint32_t s = top(x, y), d = background(x, y);
            const double f = (l + (l >> 7)) / 256.0, k = 1 - std::round(f * (s >> 24)) / 255.0;
            std::uint32_t want = 0;
            for (int shift = 0; shift < 32; shift += 8)
                want |= std::uint32_t(std::lround(((s >> shift) & 0xff) * f + ((d >> shift) & 0xff) * k))
                        << shift;
            EXPECT_TRUE(near(target->pixel(x, y), want, 1)) << x << "," << y;
        }
    }
}

TEST(ImageCompositing, MaskedDrawingReadsOnlyWhereTheImageAndTheMaskBothLie) {
    // A stored picture and a stored mask that overlap in part, cropped or moved, onto a target whose
    // origin is elsewhere: every target pixel is the reference blend of the two where they lie.
    struct Case {
        const char* name;
        Point topAt, maskAt;
        std::optional<Rect> crop;
        int x, y;  // the target's origin in the plane
    };
    const Case cases[] = {
        {"same place", {0, 0}, {0, 0}, std::nullopt, 0, 0},
        {"mask wider", {4, 2}, {0, 0}, std::nullopt, 0, 0},
        {"picture wider", {-3, -1}, {2, 1}, std::nullopt, 0, 0},
        {"cropped picture", {0, 0}, {0, 0}, Rect{5, 1, 17, 3}, 0, 0},
        {"target moved", {0, 0}, {3, 0}, std::nullopt, 6, -1},
        {"past the target", {30, 4}, {28, 3}, std::nullopt, 0, 0},
    };
    constexpr int kW = 37, kH = 6;
    const auto top = [](int x, int y) {
        const std::uint32_t a = std::uint32_t((x * 53 + y * 17) % 256);
        return argb(int(a), int(a * 3 / 4), int(a / 2), int(a / 5));
    };
    const auto level = [](int x, int y) { return (x + y) % 7 == 0 ? 0 : (x * 41 + y) % 3 == 0 ? 255 : (x * 29 + y * 7) % 256; };
    const auto background = [](int x, int y) { return argb(200, 90, (x * 5) % 200, (y * 30) % 200); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image picture = painted(kW - 5, kH - 1, top, c.topAt);
        if (c.crop) picture = picture.cropped(*c.crop);
        const Image mask = painted(kW - 9, kH - 2, [&](int x, int y) { return argb(level(x, y), 1, 2, 3); }, c.maskAt);
        auto target = Image::acquireBuffer(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) reinterpret_cast<std::uint32_t*>(target->row(y))[x] = background(x, y);
        picture.drawMaskedOnto(*target, c.x, c.y, mask);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int px = x + c.x, py = y + c.y;  // the plane's point under the target pixel
                const std::uint32_t want = pixels::maskedOver(picture.pixelAt(px, py), mask.pixelAt(px, py), background(x, y));
                ASSERT_EQ(target->pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(ImageCompositing, EndlessBackgroundsStayEndless) {
    const Image blue = Image::solid(Color{0, 0, 1, 1});
    const Image red = filled(6, 6, kRed, {10, 10});
    const Image mask = filled(2, 2, kWhite, {12, 12});
    const Image masked = red.blendedWithMask(blue, mask);
    EXPECT_TRUE(masked.isInfinite());
    EXPECT_EQ(masked.pixelAt(12, 12), kRed);
    EXPECT_EQ(masked.pixelAt(10, 10), kBlue) << "outside the mask the background shows";
    EXPECT_EQ(masked.pixelAt(-1000, 1000), kBlue);
    const Image screened = filled(2, 2, argb(255, 255, 0, 0)).screenBlended(blue);
    EXPECT_EQ(screened.pixelAt(1, 1), argb(255, 255, 0, 255));
    EXPECT_EQ(screened.pixelAt(50, 50), kBlue);
    const Image veiled = Image::solid(Color::white().withAlpha(0.5)).composited(blue);
    EXPECT_EQ(veiled.pixelAt(7, 7), argb(255, 128, 128, 255));
}

TEST(ImageColor, AdjustmentTable) {
    // A 4-colour test image: orange, teal, grey, half-transparent green.
    const std::uint32_t colours[4] = {argb(255, 255, 128, 0), argb(255, 0, 128, 128),
                                      argb(255, 100, 100, 100), argb(128, 0, 128, 0)};
    const Image im = painted(4, 1, [&](int x, int) { return colours[x]; });
    struct Case {
        const char* name;
        Image out;
        std::uint32_t expected[4];
    };
    const Case cases[] = {
        {"saturation 0 gives grey",
         im.colorControlsApplied(0, 1, 0),
         {argb(255, 146, 146, 146), argb(255, 101, 101, 101), argb(255, 100, 100, 100),
          argb(128, 91, 91, 91)}},
        {"brightness adds to straight colour",
         im.colorControlsApplied(0.1, 1, 1),
         {argb(255, 255, 154, 26), argb(255, 26, 154, 154), argb(255, 126, 126, 126),
          argb(128, 13, 128, 13)}},
        {"contrast 2 about mid grey",
         im.colorControlsApplied(0, 2, 1),
         {argb(255, 255, 128, 0), argb(255, 0, 129, 129), argb(255, 73, 73, 73), argb(128, 0, 128, 0)}},
        {"exposure +1 doubles",
         im.exposureAdjusted(1),
         {argb(255, 255, 255, 0), argb(255, 0, 255, 255), argb(255, 200, 200, 200), argb(128, 0, 128, 0)}},
        {"inversion keeps alpha",
         im.colorInverted(),
         {argb(255, 0, 127, 255), argb(255, 255, 127, 127), argb(255, 155, 155, 155),
          argb(128, 128, 0, 128)}},
        {"opacity scales premultiplied channels",
         im.withOpacity(0.5),
         {argb(128, 128, 64, 0), argb(128, 0, 64, 64), argb(128, 50, 50, 50), argb(64, 0, 64, 0)}},
        {"hue 0 is the identity", im.hueAdjusted(0), {colours[0], colours[1], colours[2], colours[3]}},
        {"hue keeps greys", im.hueAdjusted(1.0), {0, 0, argb(255, 100, 100, 100), 0}},
    };
    for (const Case& c : cases) {
        for (int x = 0; x < 4; ++x) {
            if (c.expected[x] == 0) continue;
            EXPECT_TRUE(near(c.out.pixelAt(x, 0), c.expected[x], 2)) << c.name << " at " << x;
        }
    }
}

TEST(ImageColor, HueHalfTurnSwapsOpposites) {
    // Half a turn moves red towards cyan; a whole turn is the identity.
    const Image red = filled(1, 1, kRed);
    const std::uint32_t once = red.hueAdjusted(M_PI).pixelAt(0, 0);
    EXPECT_LT(redOf(once), 100);
    EXPECT_GT(greenOf(once), 60);
    EXPECT_GT(blueOf(once), 60);
    EXPECT_TRUE(near(red.hueAdjusted(2 * M_PI).pixelAt(0, 0), kRed, 1));
}

TEST(ImageColor, MatrixChainFoldsToOne) {
    const ColorMatrix a = ColorMatrix::colorControls(0.1, 1.2, 0.8);
    const ColorMatrix b = ColorMatrix::exposure(0.5);
    const Image im = painted(3, 1, [](int x, int) { return argb(255, 60 * x, 200 - 50 * x, 90); });
    const Image stepwise = im.colorMatrixApplied(a).colorMatrixApplied(b);
    const Image folded = im.colorMatrixApplied(a.then(b));
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(near(stepwise.pixelAt(x, 0), folded.pixelAt(x, 0), 1));
    // Solid colours are adjusted without pixels.
    const Image solid = Image::solid(Color{0.5, 0.5, 0.5, 1}).exposureAdjusted(1);
    EXPECT_TRUE(solid.isInfinite());
    EXPECT_EQ(solid.pixelAt(1000, -1000), kWhite);
}

TEST(ImageFilters, GaussianRadiusIsSigma) {
    // A one-pixel white line on black, endless upwards and downwards: the blurred profile across it is
    // the Gaussian itself.
    const double sigma = 3;
    const Image line = painted(61, 5, [](int x, int) { return x == 30 ? kWhite : 0xff000000u; });
    const Image blurred = line.clampedToExtent().gaussianBlurred(sigma).cropped(line.extent());
    const double peak = redOf(blurred.pixelAt(30, 2));
    EXPECT_NEAR(peak, 255 / (std::sqrt(2 * M_PI) * sigma), 2);
    for (int d : {1, 2, 3, 5}) {
        EXPECT_NEAR(redOf(blurred.pixelAt(30 + d, 2)), peak * std::exp(-0.5 * d * d / (sigma * sigma)), 1.5)
            << d;
    }
}

TEST(ImageFilters, BlurGrowsTheExtentAndLargeRadiiFollowTheSameCurve) {
    const Image square = filled(20, 20, kWhite, {100, 100});
    EXPECT_EQ(square.gaussianBlurred(2).extent(), Rect(94, 94, 32, 32));
    // A straight edge of white on transparent, blurred with larger sigmas (computed on a reduced
    // copy): the profile is still erfc.
    const Image half = painted(400, 8, [](int x, int) { return x < 200 ? kWhite : 0u; }).clampedToExtent();
    for (const double sigma : {6.0, 20.0, 50.0}) {
        const Image blurred = half.gaussianBlurred(sigma).cropped(Rect(0, 0, 400, 8));
        for (const double k : {-2.0, -1.0, -0.25, 0.0, 0.25, 1.0, 2.0}) {
            const int d = static_cast<int>(std::lround(k * sigma));
            const double x = d + 0.5;
            const double expected = 255 * 0.5 * std::erfc(x / (sigma * std::sqrt(2.0)));
            EXPECT_NEAR(alphaOf(blurred.pixelAt(200 + d, 4)), expected, 4) << sigma << " at " << d;
        }
    }
}

TEST(ImageFilters, ClampedBlurKeepsEdgesOpaque) {
    const Image im = filled(40, 30, kRed);
    const Image plain = im.gaussianBlurred(5).cropped(im.extent());
    const Image clamped = im.clampedToExtent().gaussianBlurred(5).cropped(im.extent());
    EXPECT_LT(alphaOf(plain.pixelAt(0, 0)), 200) << "unclamped edges fade into the transparent surround";
    EXPECT_EQ(clamped.pixelAt(0, 0), kRed);
    EXPECT_EQ(clamped.pixelAt(39, 29), kRed);
}

// A clamped part of a larger picture blurs from its own edges only: the pixels around it in the
// buffer it shares never bleed in, at the small radii blurred straight from the stored pixels and
// at the large ones blurred on a reduced copy alike.
TEST(ImageFilters, AClampedCropBlursFromItsOwnEdgesOnly) {
    const Image picture = painted(60, 60, [](int x, int y) {
        return x >= 20 && x < 40 && y >= 20 && y < 40 ? kWhite : kRed;
    });
    const Rect square(20, 20, 20, 20);
    const Image crop = picture.cropped(square).clampedToExtent();
    for (const double sigma : {0.5, 2.0, 5.0, 8.0}) {
        const Image blurred = crop.gaussianBlurred(sigma);
        for (const auto& [x, y] : {std::pair{20, 20}, {39, 20}, {20, 39}, {39, 39}, {30, 20}, {30, 30}})
            EXPECT_EQ(blurred.pixelAt(x, y), kWhite) << sigma << " at " << x << "," << y;
        EXPECT_EQ(blurred.pixelAt(10, 10), kWhite) << sigma << ": beyond the crop, its clamped edge";
    }
}

TEST(ImageFilters, MotionBlurSpreadsAlongItsAngleOnly) {
    const Image dot = painted(41, 41, [](int x, int y) { return x == 20 && y == 20 ? kWhite : 0u; });
    const Image horizontal = dot.motionBlurred(6, 0);
    EXPECT_EQ(horizontal.extent(), Rect(-6, -6, 53, 53));
    EXPECT_GT(alphaOf(horizontal.pixelAt(25, 20)), 0);
    EXPECT_EQ(alphaOf(horizontal.pixelAt(20, 25)), 0);
    const Image vertical = dot.motionBlurred(6, M_PI / 2);
    EXPECT_GT(alphaOf(vertical.pixelAt(20, 25)), 0);
    EXPECT_EQ(alphaOf(vertical.pixelAt(25, 20)), 0);
    EXPECT_NEAR(alphaOf(horizontal.pixelAt(17, 20)), alphaOf(horizontal.pixelAt(23, 20)), 2) << "centred";
}

TEST(ImageFilters, SharpenRaisesEdgeContrastAndVignetteDarkensCorners) {
    const Image step = painted(
        20, 4, [](int x, int) { return x < 10 ? argb(255, 100, 100, 100) : argb(255, 150, 150, 150); });
    const Image sharp = step.luminanceSharpened(1.0);
    EXPECT_LT(redOf(sharp.pixelAt(9, 2)), 100);
    EXPECT_GT(redOf(sharp.pixelAt(10, 2)), 150);
    EXPECT_EQ(sharp.pixelAt(2, 2), argb(255, 100, 100, 100)) << "flat areas stay";

    const Image grey = filled(100, 60, argb(255, 200, 200, 200));
    const Image vignette = grey.vignetted(0.8, 1);
    EXPECT_TRUE(near(vignette.pixelAt(50, 30), argb(255, 200, 200, 200), 1));
    EXPECT_LT(redOf(vignette.pixelAt(0, 0)), 60);
    EXPECT_EQ(alphaOf(vignette.pixelAt(0, 0)), 255);
}

TEST(ImageGenerators, LinearGradientEndsAndMiddle) {
    const Image g = Image::linearGradient({0, 0}, {100, 0}, {{0, Color::black()}, {1, Color::white()}},
                                          Rect(0, 0, 100, 10));
    EXPECT_EQ(g.extent(), Rect(0, 0, 100, 10));
    EXPECT_TRUE(near(g.pixelAt(0, 5), 0xff000000u, 2));
    EXPECT_TRUE(near(g.pixelAt(99, 5), kWhite, 2));
    EXPECT_TRUE(near(g.pixelAt(50, 5), 0xff818181u, 2));
    // Three stops out of order, and ends that extend.
    const Image three = Image::linearGradient(
        {10, 0}, {20, 0}, {{1, Color{0, 0, 1, 1}}, {0, Color{1, 0, 0, 1}}, {0.5, Color{0, 1, 0, 1}}},
        Rect(0, 0, 30, 1));
    EXPECT_EQ(three.pixelAt(2, 0), kRed);
    EXPECT_TRUE(near(three.pixelAt(15, 0), 0xff00ff00u, 30));
    EXPECT_EQ(three.pixelAt(27, 0), kBlue);
}

TEST(ImageGenerators, RadialGradientBetweenItsRadii) {
    const Image g =
        Image::radialGradient({50, 50}, 10, 30, Color::white(), Color::black(), Rect(0, 0, 100, 100));
    EXPECT_EQ(g.pixelAt(52, 52), kWhite);
    EXPECT_EQ(g.pixelAt(95, 50), 0xff000000u);
    EXPECT_TRUE(near(g.pixelAt(69, 49), 0xff808080u, 8));
}

TEST(ImageThreads, ConcurrentFramesMatchTheSerialResult) {
    // Several frames composed at once on worker threads, as the export does: the results are the
    // same as one frame composed alone, whatever the sharing of pixels and recycled buffers.
    const Image background =
        painted(640, 360, [](int x, int y) { return argb(255, x & 0xff, y & 0xff, 40); });
    const Image layer =
        painted(320, 180, [](int x, int y) { return argb(200, 150, (x * y) & 0xff & 0xc8, 20); });
    const auto compose = [&](int i) {
        const Image placed = layer
                                 .transformed(AffineTransform::scale(1.3, 1.3).concatenated(
                                     AffineTransform::translation(40.5 + i, 30.25)))
                                 .colorControlsApplied(0.05, 1.1, 0.9);
        return placed.composited(background.gaussianBlurred(4)).cropped(Rect(0, 0, 640, 360)).rendered();
    };
    std::vector<Image> serial;
    for (int i = 0; i < 8; ++i) serial.push_back(compose(i));
    std::vector<Image> parallel(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { parallel[i] = compose(i); });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        const QImage a = serial[i].toQImage();
        const QImage b = parallel[i].toQImage();
        ASSERT_EQ(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y) {
            ASSERT_EQ(0, std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4))
                << i;
        }
    }
}

TEST(ImageMeasures, AreaAverage) {
    const Image im = painted(10, 10, [](int x, int) { return x < 5 ? kWhite : 0xff000000u; });
    const Color all = im.areaAverage(Rect(0, 0, 10, 10));
    EXPECT_NEAR(all.red, 0.5, 1e-9);
    EXPECT_NEAR(all.alpha, 1, 1e-9);
    EXPECT_NEAR(im.areaAverage(Rect(0, 0, 5, 10)).green, 1, 1e-9);
    // Half outside the extent counts as transparent: alpha halves, straight colour stays.
    const Color edge = im.areaAverage(Rect(-5, 0, 10, 10));
    EXPECT_NEAR(edge.alpha, 0.5, 1e-9);
    EXPECT_NEAR(edge.red, 1, 1e-9);
    EXPECT_EQ(im.areaAverage(Rect(3, 3, 0, 0)), Color::clear());
}

}  // namespace
}  // namespace zelvo
