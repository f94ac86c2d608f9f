#pragma once
// Private to the screen backends: copies a row of B, G, R, X pixels as opaque BGRA, and places a
// grabbed picture in the output frame. Thread: any.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelvo {

// `from` may equal `to`. Four pixels per step, written so the compiler keeps them in one vector
// register (the plain loop stays scalar at -O2).
inline void copyOpaque(const std::uint8_t* from, std::uint8_t* to, int pixels) {
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    constexpr Lanes kAlpha = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    int x = 0;
    for (; x + 4 <= pixels; x += 4) {
        Lanes lanes;
        std::memcpy(&lanes, from + static_cast<std::size_t>(x) * 4, sizeof lanes);
        lanes |= kAlpha;
        std::memcpy(to + static_cast<std::size_t>(x) * 4, &lanes, sizeof lanes);
    }
    for (; x < pixels; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + static_cast<std::size_t>(x) * 4, 4);
        pixel |= 0xFF000000u;
        std::memcpy(to + static_cast<std::size_t>(x) * 4, &pixel, 4);
    }
}

struct OutputArea {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where a picture of `width` x `height` lands in an output: all of it, or, keeping its aspect,
// as large as fits and centred (the rest of the output black).
inline OutputArea fitInside(int width, int height, int outWidth, int outHeight, bool keepAspect) {
    if (!keepAspect) return {0, 0, outWidth, outHeight};
    const double factor =
        std::min(static_cast<double>(outWidth) / width, static_cast<double>(outHeight) / height);
    const int w = std::clamp(static_cast<int>(std::lround(width * factor)), 1, outWidth);
    const int h = std::clamp(static_cast<int>(std::lround(height * factor)), 1, outHeight);
    return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}

}  // namespace zelvo
