#include "platform/image/ImagePixels.h"

#include "platform/core/InnerParallelism.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

void overRow(const std::uint32_t* source, std::uint32_t* target, int count) {
    int i = 0;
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
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
    std::uint32_t line[4];
    for (; i + 4 <= count; i += 4) {
        const __m128i m =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), alphaBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, zero)) == 0xffff) continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, alphaBits)) == 0xffff) {
            overRow(source + i, target + i, 4);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t level = mask[i + k] >> 24;
            line[k] = level >= 255 ? source[i + k]
                      : level == 0 ? 0u
                                   : lerpWord(source[i + k], 0, level + (level >> 7));
        }
        overRow(line, target + i, 4);
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t level = mask[i] >> 24;
        if (level == 0) continue;
        target[i] = over(level >= 255 ? source[i] : lerpWord(source[i], 0, level + (level >> 7)), target[i]);
    }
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
