#include "platform/media/PixelBuffer.h"

#include "platform/media/MappedMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zelvo {

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("PixelBuffer: empty size");
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    // Frame-sized rasters come from the kernel, zeroed already, so nothing clears them a second time.
    const MappedMemory memory =
        total >= MappedMemory::kSmallestMapped ? MappedMemory::map(total) : MappedMemory{};
    std::uint8_t* data = memory.data;
    const std::size_t mapped = memory.mappedBytes;
    if (data == nullptr) {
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
        MappedMemory::unmap(data_, mappedBytes_);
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
