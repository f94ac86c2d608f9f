#pragma once
// Tiny images made inside the image tests: solid fills, probes of straight channels and tolerances.

#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace zelvo::fixture {

// A width x height raster at `origin` where every pixel is `argb` (premultiplied 0xAARRGGBB).
inline Image filled(int width, int height, std::uint32_t argb, Point origin = {}) {
    auto buffer = PixelBuffer::create(width, height);
    buffer->fill(argb);
    return Image::fromPixels(std::move(buffer), origin);
}

// A raster whose pixel (x, y) is `pattern(x, y)`.
inline Image painted(int width, int height, const std::function<std::uint32_t(int, int)>& pattern,
                     Point origin = {}) {
    auto buffer = PixelBuffer::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) buffer->setPixel(x, y, pattern(x, y));
    }
    return Image::fromPixels(std::move(buffer), origin);
}

inline int alphaOf(std::uint32_t p) { return int(p >> 24); }
inline int redOf(std::uint32_t p) { return int((p >> 16) & 0xff); }
inline int greenOf(std::uint32_t p) { return int((p >> 8) & 0xff); }
inline int blueOf(std::uint32_t p) { return int(p & 0xff); }

inline std::uint32_t argb(int a, int r, int g, int b) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Every channel within `tolerance` levels.
inline ::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xff);
        const int e = int((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " differs from 0x"
                                                 << expected << " by more than " << std::dec << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zelvo::fixture
