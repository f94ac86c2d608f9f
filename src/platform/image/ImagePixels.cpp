#include "platform/image/ImagePixels.h"

#include "platform/core/InnerParallelism.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <mutex>
#include <utility>
#include <vector>

namespace zelvo::pixels {

namespace {

class BufferPool {
public:
    static constexpr std::size_t kSmallestKept = 64 * 1024;
    static constexpr std::size_t kMaxBytes = 192u << 20;

    std::shared_ptr<PixelBuffer> take(int width, int height) {
        const std::lock_guard lock(mutex_);
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if ((*it)->width() == width && (*it)->height() == height) {
                std::shared_ptr<PixelBuffer> found = std::move(*it);
                free_.erase(it);
                bytes_ -= found->byteCount();
                return found;
            }
        }
        return nullptr;
    }

    void giveBack(std::shared_ptr<PixelBuffer> buffer) {
        const std::size_t size = buffer->byteCount();
        if (size < kSmallestKept || size > kMaxBytes) return;
        std::shared_ptr<PixelBuffer> dropped;
        const std::lock_guard lock(mutex_);
        // The oldest go first when the pool is full.
        while (!free_.empty() && bytes_ + size > kMaxBytes) {
            bytes_ -= free_.front()->byteCount();
            free_.erase(free_.begin());
        }
        bytes_ += size;
        free_.push_back(std::move(buffer));
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<PixelBuffer>> free_;
    std::size_t bytes_ = 0;
};

// Never destroyed: images held in statics may be released after other statics are gone.
BufferPool& pool() {
    static BufferPool* const instance = new BufferPool;
    return *instance;
}

// The deleter of a handed-out buffer: it goes back to the pool instead of being freed.
struct Recycle {
    std::shared_ptr<PixelBuffer> owner;
    void operator()(PixelBuffer*) { pool().giveBack(std::move(owner)); }
};

}  // namespace

namespace {

// Where the run of whole mask words (alpha 255) from `at` ends, in steps of four; `at` is the end of
// a whole run already found.
int wholeMaskRunEnd(const std::uint32_t* mask, int at, int count) {
    while (at + 4 <= count && (mask[at] & mask[at + 1] & mask[at + 2] & mask[at + 3]) >> 24 == 255) at += 4;
    return at;
}

}  // namespace

#if defined(__x86_64__)
namespace {

// The row loops below in eight lanes, where the processor has them; each does the same arithmetic
// as the four-lane code after it, which finishes the row. Returns how many pixels it did.
#define ZELVO_AVX2 __attribute__((target("avx2")))

const bool kAvx2 = __builtin_cpu_supports("avx2");

// (target * (255 - source alpha) + 127) / 255 plus the source, in 16-bit lanes.
ZELVO_AVX2 inline __m256i overLanes(__m256i s16, __m256i d16, __m256i alphaOf) {
    const __m256i a = _mm256_shuffle_epi8(s16, alphaOf);
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                                       _mm256_set1_epi16(128));
    const __m256i q = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    return _mm256_add_epi16(s16, q);
}

// (x * wa + y * wb + 128) / 256 in 16-bit lanes; at most 255 * 256 + 128, so nothing overflows.
ZELVO_AVX2 inline __m256i mixLanes(__m256i x, __m256i y, __m256i wa, __m256i wb) {
    const __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, wa), _mm256_mullo_epi16(y, wb)),
                                       _mm256_set1_epi16(128));
    return _mm256_srli_epi16(t, 8);
}

ZELVO_AVX2 inline __m128i tapPair(const std::uint32_t* row, const ColumnTap& tap) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap.index));
}

ZELVO_AVX2 inline __m256i bothHalves(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Each pixel's alpha into its four 16-bit lanes.
ZELVO_AVX2 inline __m256i alphaLanes() {
    return _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15,
                            14, 15, 14, 15, 14, 15);
}

// Source-over of eight source pixels onto `target`; opaque and empty runs are the common case inside
// and around a layer.
ZELVO_AVX2 inline void overEight(__m256i s, std::uint32_t* target, __m256i alphaOf) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBits), alphaBits)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), s);
        return;
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) return;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
    const __m256i lo = overLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), alphaOf);
    const __m256i hi = overLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), alphaOf);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), _mm256_packus_epi16(lo, hi));
}

ZELVO_AVX2 int overRowAvx2(const std::uint32_t* source, std::uint32_t* target, int count) {
    const __m256i alphaOf = alphaLanes();
    int i = 0;
    for (; i + 8 <= count; i += 8)
        overEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)), target + i, alphaOf);
    return i;
}

ZELVO_AVX2 int blendRowsAvx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t f,
                             std::uint32_t* out, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(f));
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - f));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i lo = mixLanes(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero), wa, wb);
        const __m256i hi = mixLanes(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero), wa, wb);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// Four output pixels of blendTaps in 16-bit lanes, 0 and 1 in the low lane, 2 and 3 in the high one.
ZELVO_AVX2 inline __m256i fourTaps(const std::uint32_t* row, const ColumnTap* taps) {
    static_assert(sizeof(ColumnTap) == 8);
    const __m256i zero = _mm256_setzero_si256();
    // The taps' words (index, weight) become (256 - weight, weight) where they are; from those each
    // weight goes into four 16-bit lanes, a lane's first tap for its even pixel, its second for the odd.
    const __m256i evenOf = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0,
                                            1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i oddOf = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                           9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps));
    const __m256i w =
        _mm256_blend_epi32(_mm256_srli_epi64(_mm256_sub_epi32(_mm256_set1_epi32(256), t), 32), t, 0xaa);
    // Pixels 0 and 2 from the low halves of the lanes, 1 and 3 from the high halves.
    const __m256i v = bothHalves(_mm_unpacklo_epi64(tapPair(row, taps[0]), tapPair(row, taps[1])),
                                 _mm_unpacklo_epi64(tapPair(row, taps[2]), tapPair(row, taps[3])));
    const __m256i even = _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), _mm256_shuffle_epi8(w, evenOf));
    const __m256i odd = _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), _mm256_shuffle_epi8(w, oddOf));
    const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

ZELVO_AVX2 int blendTapsAvx2(const std::uint32_t* row, const ColumnTap* taps, std::uint32_t* out, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Packed as pixels 0 1 4 5 | 2 3 6 7.
        const __m256i packed = _mm256_packus_epi16(fourTaps(row, taps + i), fourTaps(row, taps + i + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    return i;
}

// Each 2 x 2 square of rows `a` and `b` averaged, rounded, four output pixels at a step; returns how
// many of `count` it did.
ZELVO_AVX2 int averagePairsAvx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i two = _mm256_set1_epi16(2);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * i));
        // Pixels 0 1 | 4 5 and 2 3 | 6 7 of both rows, in 16-bit lanes; then each with its neighbour.
        const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero));
        const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero));
        const __m256i lowPairs = _mm256_add_epi16(low, _mm256_shuffle_epi32(low, 0x4e));
        const __m256i highPairs = _mm256_add_epi16(high, _mm256_shuffle_epi32(high, 0x4e));
        const __m256i sums = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(lowPairs, highPairs), two), 2);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums, zero), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
    }
    return i;
}

// Source-over of eight pixels in 16-bit lanes, each source word first scaled by its mask level.
ZELVO_AVX2 inline __m256i maskedOverLanes(__m256i s16, __m256i d16, __m256i f16, __m256i alphaOf) {
    const __m256i scaled = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s16, f16), _mm256_set1_epi16(128)), 8);
    return overLanes(scaled, d16, alphaOf);
}

ZELVO_AVX2 int maskedOverRowAvx2(const std::uint32_t* source, const std::uint32_t* mask, std::uint32_t* target,
                                 int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i alphaOf = alphaLanes();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i m =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)), alphaBits);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(m, zero)) == -1) continue;
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(m, alphaBits)) == -1) {
            overEight(s, target + i, alphaOf);  // inside the mask
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        // Each mask level as the weight level + level / 128 (0 to 256), in its pixel's 16-bit lanes.
        const __m256i level = _mm256_srli_epi32(m, 24);
        const __m256i f32 = _mm256_add_epi32(level, _mm256_srli_epi32(level, 7));
        const __m256i f16 = _mm256_or_si256(f32, _mm256_slli_epi32(f32, 16));
        const __m256i lo = maskedOverLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                           _mm256_unpacklo_epi32(f16, f16), alphaOf);
        const __m256i hi = maskedOverLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                           _mm256_unpackhi_epi32(f16, f16), alphaOf);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

}  // namespace
#endif

void overRow(const std::uint32_t* source, std::uint32_t* target, int count) {
    int i = 0;
#if defined(__x86_64__)
    if (kAvx2) i = overRowAvx2(source, target, count);
#endif
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: target * (255 - source alpha), divided by 255 with the
    // rounding of over(), plus the source.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        // Opaque and empty runs are the common case inside and around a layer.
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const auto lanes = [&](__m128i s16, __m128i d16) {
            __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), half);
            const __m128i q = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
            return _mm_add_epi16(s16, q);
        };
        const __m128i lo = lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) target[i] = over(source[i], target[i]);
}

void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t f, std::uint32_t* out,
               int count) {
    if (count <= 0) return;
    if (f == 0 || f == 256) {
        std::memcpy(out, f == 0 ? a : b, static_cast<std::size_t>(count) * 4);
        return;
    }
    int i = 0;
#if defined(__x86_64__)
    if (kAvx2) i = blendRowsAvx2(a, b, f, out, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i wb = _mm_set1_epi16(static_cast<short>(f));
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - f));
    const auto mix = [&](__m128i x, __m128i y) {
        // At most 255 * 256 + 128: the 16-bit lanes do not overflow.
        const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), half);
        return _mm_srli_epi16(t, 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) out[i] = lerpWord(b[i], a[i], f);
}

void blendTaps(const std::uint32_t* row, const ColumnTap* taps, std::uint32_t* out, int count) {
    int i = 0;
#if defined(__x86_64__)
    if (kAvx2) i = blendTapsAvx2(row, taps, out, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    // The two neighbours' channels in 16-bit lanes, each times its weight.
    const auto weighted = [&](const ColumnTap& tap) {
        const __m128i pair =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap.index)), zero);
        const __m128i weights = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - tap.weight)),
                                                   _mm_set1_epi16(static_cast<short>(tap.weight)));
        return _mm_mullo_epi16(pair, weights);
    };
    for (; i + 2 <= count; i += 2) {
        const __m128i p = weighted(taps[i]);
        const __m128i q = weighted(taps[i + 1]);
        __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(p, q), _mm_unpackhi_epi64(p, q));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sum, zero));
    }
#endif
    for (; i < count; ++i) out[i] = lerpWord(row[taps[i].index + 1], row[taps[i].index], taps[i].weight);
}

void maskedOverRow(const std::uint32_t* source, const std::uint32_t* mask, std::uint32_t* target, int count) {
    int i = 0;
#if defined(__x86_64__)
    if (kAvx2) i = maskedOverRowAvx2(source, mask, target, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        const __m128i m =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, zero)) == 0xffff) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, alphaBits)) == 0xffff) {
            const int end = wholeMaskRunEnd(mask, i + 4, count);
            overRow(source + i, target + i, end - i);
            i = end - 4;
            continue;
        }
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        // Each mask level into its pixel's four 16-bit lanes, as the weight level + level / 128.
        const __m128i level = _mm_srli_epi32(m, 24);
        const __m128i f32 = _mm_add_epi32(level, _mm_srli_epi32(level, 7));
        const __m128i f16 = _mm_or_si128(f32, _mm_slli_epi32(f32, 16));
        const auto lanes = [&](__m128i s16, __m128i d16, __m128i f) {
            // (source * f + 128) / 256 fits: at most 255 * 256 + 128.
            const __m128i scaled = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, f), half), 8);
            __m128i a = _mm_shufflelo_epi16(scaled, _MM_SHUFFLE(3, 3, 3, 3));
            a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), half);
            return _mm_add_epi16(scaled, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
        };
        const __m128i lo = lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                 _mm_unpacklo_epi32(f16, f16));
        const __m128i hi = lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                 _mm_unpackhi_epi32(f16, f16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < count; ++i) target[i] = maskedOver(source[i], mask[i], target[i]);
}

void averageBlocks(const PixelBuffer& source, int x, int y, int width, int height, int block,
                   PixelBuffer& out) {
    const int outWidth = (width + block - 1) / block, outHeight = (height + block - 1) / block;
    const std::uint64_t area = std::uint64_t(block) * std::uint64_t(block);
    // (sum + area / 2) / area by a multiply: exact for sums below 2^24 and areas up to 2^16.
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 40) + area - 1) / area;
    const std::size_t channels = static_cast<std::size_t>(width) * 4;
#if defined(__SSE2__)
    const __m128 bias = _mm_set1_ps(static_cast<float>(area / 2) + 0.5f);
    const __m128 inverse = _mm_set1_ps(1.0f / static_cast<float>(area));
#endif
    parallelRows(outHeight, long(width) * block, [&](int begin, int end) {
        // The block's rows summed channel by channel: at most 255 * 256 fits the 16 bits.
        std::vector<std::uint16_t> sums(channels + 8);
        for (int oy = begin; oy < end; ++oy) {
            std::fill(sums.begin(), sums.end(), std::uint16_t{0});
            const int r0 = oy * block, r1 = std::min(height, r0 + block);
            auto* target = reinterpret_cast<std::uint32_t*>(out.row(oy));
            // Halving, the most common shrink, averages its squares straight from the two rows; the
            // rest of the row is summed below.
            int done = 0;
#if defined(__x86_64__)
            if (block == 2 && r1 - r0 == 2 && kAvx2) {
                const auto rowAt = [&](int r) {
                    return reinterpret_cast<const std::uint32_t*>(source.row(y + r)) + x;
                };
                done = averagePairsAvx2(rowAt(r0), rowAt(r0 + 1), target, width / 2);
            }
#endif
            for (int r = r0; r < r1; ++r) {
                const std::uint8_t* in = source.row(y + r) + std::size_t(x) * 4;
                std::size_t i = std::size_t(done) * std::size_t(block) * 4;
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                for (; i + 16 <= channels; i += 16) {
                    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                    auto* acc = reinterpret_cast<__m128i*>(sums.data() + i);
                    _mm_storeu_si128(acc,
                                     _mm_add_epi16(_mm_loadu_si128(acc), _mm_unpacklo_epi8(bytes, zero)));
                    _mm_storeu_si128(acc + 1,
                                     _mm_add_epi16(_mm_loadu_si128(acc + 1), _mm_unpackhi_epi8(bytes, zero)));
                }
#endif
                for (; i < channels; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + in[i]);
            }
            for (int ox = done; ox < outWidth; ++ox) {
                const int c0 = ox * block, c1 = std::min(width, c0 + block);
#if defined(__SSE2__)
                if (block <= 15) {  // 255 * 15 * 15 still fits the 16-bit lanes
                    __m128i sum = _mm_setzero_si128();
                    for (int c = c0; c < c1; ++c)
                        sum = _mm_add_epi16(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
                                                     sums.data() + std::size_t(c) * 4)));
                    // floor((sum + area / 2) / area) in floats: the true quotients are whole steps of
                    // 1 / area apart, and half a step more keeps the rounding error from crossing one.
                    const __m128 quotient = _mm_mul_ps(
                        _mm_add_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sum, _mm_setzero_si128())), bias),
                        inverse);
                    const __m128i whole = _mm_cvttps_epi32(quotient);
                    const __m128i words = _mm_packs_epi32(whole, whole);
                    target[ox] =
                        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
                    continue;
                }
#endif
                std::uint32_t total[4] = {};
                for (int c = c0; c < c1; ++c)
                    for (int k = 0; k < 4; ++k) total[k] += sums[std::size_t(c) * 4 + k];
                std::uint32_t word = 0;
                for (int k = 0; k < 4; ++k)
                    word |= static_cast<std::uint32_t>(((total[k] + area / 2) * reciprocal) >> 40) << (8 * k);
                target[ox] = word;
            }
        }
    });
}

std::shared_ptr<PixelBuffer> acquireBuffer(int width, int height, Fill fill) {
    std::shared_ptr<PixelBuffer> buffer = pool().take(width, height);
    if (!buffer) {
        buffer = PixelBuffer::create(width, height);
    } else if (fill == Fill::Clear) {
        std::memset(buffer->data(), 0, buffer->byteCount());
    }
    PixelBuffer* raw = buffer.get();
    return std::shared_ptr<PixelBuffer>(raw, Recycle{std::move(buffer)});
}

void parallelRows(int count, long pixelsPerRow, const std::function<void(int, int)>& rows) {
    if (count <= 0) return;
    constexpr long kSerialPixels = 1L << 16;
    if (count < 2 || count * pixelsPerRow < kSerialPixels || !InnerParallelism::allowed()) {
        rows(0, count);
        return;
    }
    const int stripes = std::min(count, 64);
    cv::parallel_for_(
        cv::Range(0, count), [&](const cv::Range& range) { rows(range.start, range.end); }, stripes);
}

}  // namespace zelvo::pixels
