#pragma once
// Reuses pixel buffers of one size so a stream at 60 frames a second does not fault in fresh pages
// for every frame. A buffer is handed out again only when nobody else holds it any more.
// Thread: one producer thread uses a pool; the buffers it hands out may go anywhere.

#include "platform/media/PixelBuffer.h"

#include <memory>
#include <vector>

namespace zelvo {

class PixelBufferPool {
public:
    explicit PixelBufferPool(std::size_t capacity = 6) : capacity_(capacity) {}

    // A buffer of that size that only the caller holds; its pixels are whatever they were.
    std::shared_ptr<PixelBuffer> acquire(int width, int height);

private:
    std::size_t capacity_;
    std::vector<std::shared_ptr<PixelBuffer>> buffers_;
};

}  // namespace zelvo
