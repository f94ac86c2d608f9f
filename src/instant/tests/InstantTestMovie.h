#pragma once
// Small movies and frames for the Instant tests. Test-only.

#include "platform/media/PixelBuffer.h"

#include <filesystem>

namespace zelvo::test {

struct Rgb {
    int r, g, b;
    int distance(Rgb o) const;
};
// The colour at the fractions (fx, fy) of a frame.
Rgb rgbAt(const PixelBuffer& frame, double fx, double fy);

// An opaque frame of one colour (0xAARRGGBB).
std::shared_ptr<PixelBuffer> solidFrame(int width, int height, std::uint32_t argb);
// A one-second 320 x 180 movie at 30 fps written by the live composite writer.
void writeSmallMovie(const std::filesystem::path& file);

}  // namespace zelvo::test
