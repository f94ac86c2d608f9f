#include "platform/capture/PixelBufferPool.h"

namespace zelvo {

std::shared_ptr<PixelBuffer> PixelBufferPool::acquire(int width, int height) {
    if (!buffers_.empty() && (buffers_.front()->width() != width || buffers_.front()->height() != height)) {
        buffers_.clear();
    }
    // use_count() is 1 only when the pool holds the last reference; no other thread can then take
    // a new one, so the buffer is free to write.
    for (auto& buffer : buffers_) {
        if (buffer.use_count() == 1) return buffer;
    }
    auto buffer = PixelBuffer::create(width, height);
    if (buffers_.size() < capacity_) buffers_.push_back(buffer);
    return buffer;
}

}  // namespace zelvo
