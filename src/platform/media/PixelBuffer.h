#pragma once
// A raster of 8-bit premultiplied BGRA pixels (QImage::Format_ARGB32_Premultiplied on little-endian),
// the one pixel format inside the system. Written by one owner, then shared read-only between threads
// through std::shared_ptr<const PixelBuffer>.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zelvo {

class PixelBuffer {
public:
    static constexpr std::size_t kRowAlignment = 64;

    // Zero-filled (transparent black). Width and height must be positive; rows are 64-byte aligned.
    static std::shared_ptr<PixelBuffer> create(int width, int height);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer();

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    std::size_t byteCount() const { return bytesPerRow_ * static_cast<std::size_t>(height_); }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + bytesPerRow_ * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const { return data_ + bytesPerRow_ * static_cast<std::size_t>(y); }

    // The pixel as 0xAARRGGBB, the way QImage reads the same bytes.
    std::uint32_t pixel(int x, int y) const { return reinterpret_cast<const std::uint32_t*>(row(y))[x]; }
    void setPixel(int x, int y, std::uint32_t argb) { reinterpret_cast<std::uint32_t*>(row(y))[x] = argb; }
    void fill(std::uint32_t argb);

private:
    PixelBuffer(int width, int height, std::size_t bytesPerRow, std::uint8_t* data, std::size_t mappedBytes);

    int width_;
    int height_;
    std::size_t bytesPerRow_;
    std::uint8_t* data_;
    std::size_t mappedBytes_;  // 0: from the heap
};

using PixelBufferRef = std::shared_ptr<const PixelBuffer>;

}  // namespace zelvo
