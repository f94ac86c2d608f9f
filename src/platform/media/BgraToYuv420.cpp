#include "platform/media/BgraToYuv420.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zelvo {

namespace {

// BT.709 weights scaled to the limited ranges, in 15-bit fixed point. Every path below computes the
// same integers, so the vector loops and the scalar edges agree to the bit.
constexpr double kRed = 0.2126;
constexpr double kBlue = 0.0722;
constexpr double kGreen = 1.0 - kRed - kBlue;
constexpr double kLumaScale = 219.0 / 255.0;
constexpr double kChromaScale = 224.0 / 255.0;
constexpr int kShift = 15;

constexpr int fixed(double value) {
    return static_cast<int>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
}

constexpr int kYR = fixed(kRed * kLumaScale);
constexpr int kYG = fixed(kGreen * kLumaScale);
constexpr int kYB = fixed(kBlue * kLumaScale);
constexpr int kCbR = fixed(-kRed / (2 * (1 - kBlue)) * kChromaScale);
constexpr int kCbB = fixed(0.5 * kChromaScale);
constexpr int kCbG = -kCbR - kCbB;  // grey stays exactly at 128
constexpr int kCrR = kCbB;
constexpr int kCrB = fixed(-kBlue / (2 * (1 - kRed)) * kChromaScale);
constexpr int kCrG = -kCrR - kCrB;

// Offsets with the rounding half folded in; chroma works on sums of four pixels.
constexpr int kYBias = (16 << kShift) + (1 << (kShift - 1));
constexpr int kChromaShift = kShift + 2;
constexpr int kCBias = (128 << kChromaShift) + (1 << (kChromaShift - 1));

std::uint8_t lumaOf(const std::uint8_t* p) {
    return static_cast<std::uint8_t>((kYB * p[0] + kYG * p[1] + kYR * p[2] + kYBias) >> kShift);
}

// One chroma sample from the sums of B, G and R over a 2x2 block (missing pixels repeated).
void chromaOf(int b, int g, int r, std::uint8_t* cb, std::uint8_t* cr) {
    *cb = static_cast<std::uint8_t>((kCbB * b + kCbG * g + kCbR * r + kCBias) >> kChromaShift);
    *cr = static_cast<std::uint8_t>((kCrB * b + kCrG * g + kCrR * r + kCBias) >> kChromaShift);
}

struct RowPair {
    const std::uint8_t* top;
    const std::uint8_t* bottom;  // the top row again at an odd last row
    std::uint8_t* yTop;
    std::uint8_t* yBottom;  // null at an odd last row
    std::uint8_t* cb;
    std::uint8_t* cr;
};

// Columns [first, width) of a row pair, one pixel at a time.
void convertScalar(const RowPair& rows, int first, int width) {
    for (int x = first; x < width; x += 2) {
        const int right = std::min(x + 1, width - 1);
        const std::uint8_t* quad[4] = {rows.top + 4 * x, rows.top + 4 * right, rows.bottom + 4 * x,
                                       rows.bottom + 4 * right};
        rows.yTop[x] = lumaOf(quad[0]);
        if (right != x) rows.yTop[right] = lumaOf(quad[1]);
        if (rows.yBottom != nullptr) {
            rows.yBottom[x] = lumaOf(quad[2]);
            if (right != x) rows.yBottom[right] = lumaOf(quad[3]);
        }
        int sums[3] = {};
        for (const std::uint8_t* p : quad) {
            for (int c = 0; c < 3; ++c) sums[c] += p[c];
        }
        chromaOf(sums[0], sums[1], sums[2], rows.cb + x / 2, rows.cr + x / 2);
    }
}

#if defined(__SSE2__)

// Two 16-bit coefficients per 32-bit lane, for _mm_madd_epi16 over (low, high) 16-bit pairs.
constexpr int pairOf(int low, int high) {
    return static_cast<int>((static_cast<std::uint32_t>(high) << 16) | static_cast<std::uint16_t>(low));
}

struct Sse2 {
    // A BGRA pixel as 32 bits splits into 16-bit (B, R) and (G, A) pairs without any shuffle.
    static void split(__m128i pixels, __m128i& br, __m128i& ga) {
        br = _mm_and_si128(pixels, _mm_set1_epi32(0x00ff00ff));
        ga = _mm_srli_epi16(pixels, 8);
    }

    static __m128i luma(__m128i br, __m128i ga) {
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(br, _mm_set1_epi32(pairOf(kYB, kYR))),
                                          _mm_madd_epi16(ga, _mm_set1_epi32(pairOf(kYG, 0))));
        return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kYBias)), kShift);
    }

    static void storeLuma(std::uint8_t* out, __m128i br0, __m128i ga0, __m128i br1, __m128i ga1) {
        const __m128i words = _mm_packs_epi32(luma(br0, ga0), luma(br1, ga1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
    }

    // Sums of horizontal pixel pairs in the even 32-bit lanes, then the even lanes of both halves.
    static __m128i blockSums(__m128i first, __m128i second) {
        first = _mm_add_epi16(first, _mm_srli_epi64(first, 32));
        second = _mm_add_epi16(second, _mm_srli_epi64(second, 32));
        return _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
    }

    static __m128i chroma(__m128i br, __m128i ga, int blueRed, int green) {
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(br, _mm_set1_epi32(blueRed)),
                                          _mm_madd_epi16(ga, _mm_set1_epi32(green)));
        return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kCBias)), kChromaShift);
    }

    static void store4(std::uint8_t* out, __m128i values) {
        const __m128i words = _mm_packs_epi32(values, values);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(out, &bytes, 4);
    }

    // Eight pixels a step; returns the first column left for the scalar edge.
    static int convert(const RowPair& rows, int width) {
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            const auto load = [](const std::uint8_t* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            };
            __m128i br[4], ga[4];
            split(load(rows.top + 4 * x), br[0], ga[0]);
            split(load(rows.top + 4 * x + 16), br[1], ga[1]);
            split(load(rows.bottom + 4 * x), br[2], ga[2]);
            split(load(rows.bottom + 4 * x + 16), br[3], ga[3]);
            storeLuma(rows.yTop + x, br[0], ga[0], br[1], ga[1]);
            if (rows.yBottom != nullptr) storeLuma(rows.yBottom + x, br[2], ga[2], br[3], ga[3]);
            const __m128i brSum = blockSums(_mm_add_epi16(br[0], br[2]), _mm_add_epi16(br[1], br[3]));
            const __m128i gaSum = blockSums(_mm_add_epi16(ga[0], ga[2]), _mm_add_epi16(ga[1], ga[3]));
            store4(rows.cb + x / 2, chroma(brSum, gaSum, pairOf(kCbB, kCbR), pairOf(kCbG, 0)));
            store4(rows.cr + x / 2, chroma(brSum, gaSum, pairOf(kCrB, kCrR), pairOf(kCrG, 0)));
        }
        return x;
    }
};

#if defined(__x86_64__) || defined(__i386__)
#define ZELVO_YUV_AVX2 1
#define ZELVO_AVX2 __attribute__((target("avx2")))

// The same arithmetic sixteen pixels a step. Packing works within 128-bit lanes, so results are put
// back in order with one cross-lane permute per store.
struct Avx2 {
    ZELVO_AVX2 static void split(__m256i pixels, __m256i& br, __m256i& ga) {
        br = _mm256_and_si256(pixels, _mm256_set1_epi32(0x00ff00ff));
        ga = _mm256_srli_epi16(pixels, 8);
    }

    ZELVO_AVX2 static __m256i luma(__m256i br, __m256i ga) {
        const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(br, _mm256_set1_epi32(pairOf(kYB, kYR))),
                                             _mm256_madd_epi16(ga, _mm256_set1_epi32(pairOf(kYG, 0))));
        return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kYBias)), kShift);
    }

    ZELVO_AVX2 static void storeLuma(std::uint8_t* out, __m256i br0, __m256i ga0, __m256i br1, __m256i ga1) {
        const __m256i words = _mm256_packs_epi32(luma(br0, ga0), luma(br1, ga1));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words),
                                                          _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    }

    // Block sums in the order [0 1 4 5 | 2 3 6 7].
    ZELVO_AVX2 static __m256i blockSums(__m256i first, __m256i second) {
        first = _mm256_add_epi16(first, _mm256_srli_epi64(first, 32));
        second = _mm256_add_epi16(second, _mm256_srli_epi64(second, 32));
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(first), _mm256_castsi256_ps(second),
                                                     _MM_SHUFFLE(2, 0, 2, 0)));
    }

    ZELVO_AVX2 static __m256i chroma(__m256i br, __m256i ga, int blueRed, int green) {
        const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(br, _mm256_set1_epi32(blueRed)),
                                             _mm256_madd_epi16(ga, _mm256_set1_epi32(green)));
        const __m256i values =
            _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kCBias)), kChromaShift);
        return _mm256_permutevar8x32_epi32(values, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    }

    ZELVO_AVX2 static void storeChroma(std::uint8_t* cb, std::uint8_t* cr, __m256i cbValues,
                                       __m256i crValues) {
        const __m256i words = _mm256_packs_epi32(cbValues, crValues);  // [cb 0-3, cr 0-3 | cb 4-7, cr 4-7]
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words),
                                                          _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
        const __m128i both = _mm256_castsi256_si128(bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cb), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cr), _mm_unpackhi_epi64(both, both));
    }

    ZELVO_AVX2 static __m256i load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }

    ZELVO_AVX2 static int convert(const RowPair& rows, int width) {
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            __m256i br[4], ga[4];
            split(load(rows.top + 4 * x), br[0], ga[0]);
            split(load(rows.top + 4 * x + 32), br[1], ga[1]);
            split(load(rows.bottom + 4 * x), br[2], ga[2]);
            split(load(rows.bottom + 4 * x + 32), br[3], ga[3]);
            storeLuma(rows.yTop + x, br[0], ga[0], br[1], ga[1]);
            if (rows.yBottom != nullptr) storeLuma(rows.yBottom + x, br[2], ga[2], br[3], ga[3]);
            const __m256i brSum = blockSums(_mm256_add_epi16(br[0], br[2]), _mm256_add_epi16(br[1], br[3]));
            const __m256i gaSum = blockSums(_mm256_add_epi16(ga[0], ga[2]), _mm256_add_epi16(ga[1], ga[3]));
            storeChroma(rows.cb + x / 2, rows.cr + x / 2,
                        chroma(brSum, gaSum, pairOf(kCbB, kCbR), pairOf(kCbG, 0)),
                        chroma(brSum, gaSum, pairOf(kCrB, kCrR), pairOf(kCrG, 0)));
        }
        // An SSE2 step takes the next eight columns before the scalar edge.
        return x + Sse2::convert(RowPair{rows.top + 4 * x, rows.bottom + 4 * x, rows.yTop + x,
                                         rows.yBottom != nullptr ? rows.yBottom + x : nullptr,
                                         rows.cb + x / 2, rows.cr + x / 2},
                                 width - x);
    }
};

#endif  // x86
#endif  // __SSE2__

using RowPairFunction = int (*)(const RowPair&, int);

// Leaves every column to the scalar edge.
int convertNone(const RowPair&, int) { return 0; }

struct Variant {
    YuvInstructionSet set;
    const char* name;
    RowPairFunction convert;
};

// Best first.
const Variant kVariants[] = {
#if defined(ZELVO_YUV_AVX2)
    {YuvInstructionSet::Avx2, "avx2", &Avx2::convert},
#endif
#if defined(__SSE2__)
    {YuvInstructionSet::Sse2, "sse2", &Sse2::convert},
#endif
    {YuvInstructionSet::Scalar, "scalar", &convertNone},
};

bool runsHere([[maybe_unused]] YuvInstructionSet set) {
#if defined(ZELVO_YUV_AVX2)
    if (set == YuvInstructionSet::Avx2) return __builtin_cpu_supports("avx2");
#endif
    return true;
}

// The best variant at or below `wanted` that this processor runs.
const Variant& variantFor(YuvInstructionSet wanted) {
    for (const Variant& variant : kVariants) {
        if (variant.set <= wanted && runsHere(variant.set)) return variant;
    }
    return kVariants[std::size(kVariants) - 1];
}

}  // namespace

YuvInstructionSet bestYuvInstructionSet() {
    static const YuvInstructionSet best = variantFor(YuvInstructionSet::Avx2).set;
    return best;
}

const char* yuvInstructionSetName(YuvInstructionSet set) { return variantFor(set).name; }

void convertBgraToYuv420Rows(const BgraImageView& source, const Yuv420Planes& destination, int firstRow,
                             int endRow, YuvInstructionSet set) {
    const int width = source.width;
    if (width < 1 || source.height < 1) return;
    firstRow = std::max(0, firstRow & ~1);
    endRow = std::min(endRow, source.height);
    const RowPairFunction vector = variantFor(set).convert;
    for (int y = firstRow; y < endRow; y += 2) {
        const bool pair = y + 1 < source.height;
        RowPair rows;
        rows.top = source.pixels + y * source.bytesPerRow;
        rows.bottom = pair ? rows.top + source.bytesPerRow : rows.top;
        rows.yTop = destination.y + y * destination.yBytesPerRow;
        rows.yBottom = pair ? rows.yTop + destination.yBytesPerRow : nullptr;
        rows.cb = destination.cb + (y / 2) * destination.cbBytesPerRow;
        rows.cr = destination.cr + (y / 2) * destination.crBytesPerRow;
        convertScalar(rows, vector(rows, width), width);
    }
}

void convertBgraToYuv420Rows(const BgraImageView& source, const Yuv420Planes& destination, int firstRow,
                             int endRow) {
    convertBgraToYuv420Rows(source, destination, firstRow, endRow, bestYuvInstructionSet());
}

}  // namespace zelvo
