#pragma once
// BGRA (B, G, R, A bytes in memory) to planar 4:2:0, BT.709 limited range (Y 16..235, Cb/Cr 16..240),
// rounded to nearest. Alpha is ignored. Chroma is the average of each 2x2 block (at an odd last row or
// column, of the pixels that exist). Pure functions: any thread; bands of row pairs may run on
// different threads at once.

#include <cstddef>
#include <cstdint>

namespace zelvo {

struct BgraImageView {
    const std::uint8_t* pixels = nullptr;
    std::ptrdiff_t bytesPerRow = 0;  // at least width * 4
    int width = 0;                   // at least 1
    int height = 0;                  // at least 1
};

// Planes of (width + 1) / 2 by (height + 1) / 2 chroma samples beside the full-size luma plane.
struct Yuv420Planes {
    std::uint8_t* y = nullptr;
    std::ptrdiff_t yBytesPerRow = 0;
    std::uint8_t* cb = nullptr;
    std::ptrdiff_t cbBytesPerRow = 0;
    std::uint8_t* cr = nullptr;
    std::ptrdiff_t crBytesPerRow = 0;
};

// The instruction sets the conversion is written for; all give the same samples.
enum class YuvInstructionSet { Scalar, Sse2, Avx2 };

// The best set this processor runs.
YuvInstructionSet bestYuvInstructionSet();
// The name of the set a request for `set` runs with here ("avx2", "sse2", "scalar"): a set the
// processor lacks falls back to the best one below it.
const char* yuvInstructionSetName(YuvInstructionSet set);

// Converts the source rows [firstRow, endRow): firstRow is even and endRow is even or the height, so
// each band owns whole chroma rows.
void convertBgraToYuv420Rows(const BgraImageView& source, const Yuv420Planes& destination, int firstRow,
                             int endRow);
void convertBgraToYuv420Rows(const BgraImageView& source, const Yuv420Planes& destination, int firstRow,
                             int endRow, YuvInstructionSet set);

inline void convertBgraToYuv420(const BgraImageView& source, const Yuv420Planes& destination) {
    convertBgraToYuv420Rows(source, destination, 0, source.height);
}

}  // namespace zelvo
