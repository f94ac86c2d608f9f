#pragma once
// Pixel helpers shared by the Image sources: row-parallel loops, OpenCV views of pixel buffers and
// premultiplied 8-bit arithmetic. Private to the module.

#include "platform/image/ParallelRows.h"
#include "platform/media/PixelBuffer.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace zelvo::pixels {

// The largest raster an operation makes (512 MB); larger requests give nothing instead of
// exhausting memory.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;
inline bool fits(int width, int height) {
    return width > 0 && height > 0 && std::int64_t(width) * std::int64_t(height) <= kMaxPixels;
}

enum class Fill { Any, Clear };

// A pixel buffer from a small process-wide pool of recently released ones. Fresh memory for whole
// frames costs a page fault per 4 KB, so buffers of frame size are recycled instead of freed; the
// pool keeps a bounded number of bytes. `Fill::Any` is for callers that write every pixel.
std::shared_ptr<PixelBuffer> acquireBuffer(int width, int height, Fill fill = Fill::Any);

inline cv::Mat matOf(PixelBuffer& buffer) {
    return cv::Mat(buffer.height(), buffer.width(), CV_8UC4, buffer.data(), buffer.bytesPerRow());
}
// OpenCV has no const Mat view; callers only read through it.
inline cv::Mat matOf(const PixelBuffer& buffer) { return matOf(const_cast<PixelBuffer&>(buffer)); }

// x * a / 255, rounded, for 8-bit x and a.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Source-over of premultiplied words.
inline std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0 && src == 0) return dst;
    const std::uint32_t k = 255 - sa;
    // Two channels at a time: (dst & 0x00ff00ff) * k keeps the halves apart.
    std::uint32_t rb = (dst & 0x00ff00ffu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return src + (rb | ag);
}

// Source-over of a row of premultiplied words onto another, with the same rounding as over().
void overRow(const std::uint32_t* source, std::uint32_t* target, int count);
// The same with each source word first scaled by the alpha of the mask word beside it.
void maskedOverRow(const std::uint32_t* source, const std::uint32_t* mask, std::uint32_t* target, int count);

// (a * (256 - f) + b * f) / 256 on every channel of two rows, rounded (f from 0 to 256).
void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t f, std::uint32_t* out,
               int count);

// One output column of a resampled row: words `index` and `index + 1` of the row, the second at
// `weight` out of 256.
struct ColumnTap {
    int index;
    std::uint32_t weight;
};
// out[i] from row[taps[i].index] and row[taps[i].index + 1], rounded; the row must hold both.
void blendTaps(const std::uint32_t* row, const ColumnTap* taps, std::uint32_t* out, int count);

// Each `block` x `block` square of the `width` x `height` area at (x, y) in `source` averaged into one
// pixel of `out`, rounded; squares past the area's edges count the missing pixels as transparent.
// `out` must hold ceil(width / block) x ceil(height / block) pixels; `block` is at most 256.
void averageBlocks(const PixelBuffer& source, int x, int y, int width, int height, int block,
                   PixelBuffer& out);

// Every channel of a premultiplied word times f / 256 (f from 0 to 256).
inline std::uint32_t scaleWord(std::uint32_t p, std::uint32_t f) {
    const std::uint32_t rb = ((p & 0x00ff00ffu) * f >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((p >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// s * f / 256 + d * (256 - f) / 256 on every channel, rounded (f from 0 to 256).
inline std::uint32_t lerpWord(std::uint32_t s, std::uint32_t d, std::uint32_t f) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t v = (((s >> shift) & 0xff) * f + ((d >> shift) & 0xff) * (256 - f) + 128) >> 8;
        out |= v << shift;
    }
    return out;
}

// Source-over of `src` scaled by the alpha of the mask word `mask`: the reference of maskedOverRow.
inline std::uint32_t maskedOver(std::uint32_t src, std::uint32_t mask, std::uint32_t dst) {
    const std::uint32_t level = mask >> 24;
    if (level == 0) return dst;
    return over(level == 255 ? src : lerpWord(src, 0, level + (level >> 7)), dst);
}

}  // namespace zelvo::pixels
