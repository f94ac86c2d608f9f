#include "platform/media/PixelBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zelvo {

namespace {

constexpr std::size_t kHugePage = 2u << 20;
// Frame-sized rasters come straight from the kernel: its pages are zero already, so nothing clears
// them a second time, and on huge pages a whole frame faults in a few steps instead of two thousand.
constexpr std::size_t kSmallestMapped = 4u << 20;

// A mapping of at least `bytes` starting on a huge-page boundary; null when the kernel refuses. Only
// the whole huge pages inside it are advised as such: the tail stays in small pages, so a frame
// costs its own size and not the next 2 MB up.
std::uint8_t* mapAligned(std::size_t bytes, std::size_t& mapped) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    mapped = (bytes + page - 1) / page * page;
    const std::size_t reserve = mapped + kHugePage;
    void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + reserve;
    if (end > aligned + mapped) munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    auto* data = reinterpret_cast<std::uint8_t*>(aligned);
    // Advice only: without huge pages it is still zeroed memory.
    madvise(data, mapped / kHugePage * kHugePage, MADV_HUGEPAGE);
    return data;
}

}  // namespace

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("PixelBuffer: empty size");
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    std::size_t mapped = 0;
    std::uint8_t* data = total >= kSmallestMapped ? mapAligned(total, mapped) : nullptr;
    if (data == nullptr) {
        mapped = 0;
        data = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, total));
        if (data == nullptr) throw std::bad_alloc();
        std::memset(data, 0, total);
    }
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height, rowBytes, data, mapped));
}

PixelBuffer::PixelBuffer(int width, int height, std::size_t bytesPerRow, std::uint8_t* data,
                         std::size_t mappedBytes)
    : width_(width), height_(height), bytesPerRow_(bytesPerRow), data_(data), mappedBytes_(mappedBytes) {}

PixelBuffer::~PixelBuffer() {
    if (mappedBytes_ != 0) {
        munmap(data_, mappedBytes_);
    } else {
        std::free(data_);
    }
}

void PixelBuffer::fill(std::uint32_t argb) {
    for (int y = 0; y < height_; ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(row(y));
        for (int x = 0; x < width_; ++x) p[x] = argb;
    }
}

}  // namespace zelvo
