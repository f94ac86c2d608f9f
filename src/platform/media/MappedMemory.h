#pragma once
// Memory for frame-sized buffers, mapped straight from the kernel on huge-page boundaries. Its pages
// are zero already, and where the kernel has transparent huge pages a frame faults in a handful of
// steps instead of two thousand: on a virtual machine each small-page fault is a round trip to the
// host, and the first frames of a run spend most of their time there.

#include <cstddef>
#include <cstdint>

extern "C" {
struct AVBufferRef;
struct AVCodecContext;
}

namespace zelvo {

struct MappedMemory {
    // Buffers below this come from the heap: rounding them up to a huge page would waste too much.
    static constexpr std::size_t kSmallestMapped = 1u << 20;

    std::uint8_t* data = nullptr;
    std::size_t mappedBytes = 0;  // the length to unmap

    // At least `bytes`, zeroed, rounded up to whole huge pages; empty when the kernel refuses.
    static MappedMemory map(std::size_t bytes);
    static void unmap(std::uint8_t* data, std::size_t mappedBytes);
};

// An FFmpeg buffer over mapped memory, the allocator of an AVBufferPool; null when out of memory.
AVBufferRef* allocateMappedBuffer(std::size_t bytes);

// Has a video decoder, before it opens, lay its pictures in mapped memory from a pool of its own.
void decodeIntoMappedMemory(AVCodecContext* context);
// Frees a codec context and whatever decodeIntoMappedMemory attached to it.
void freeCodecContext(AVCodecContext* context);

}  // namespace zelvo
