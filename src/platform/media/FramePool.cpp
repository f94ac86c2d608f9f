#include "platform/media/FramePool.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace zelvo {

struct FramePool::Shelf {
    std::size_t keep = 0;
    std::mutex mutex;
    std::vector<std::shared_ptr<PixelBuffer>> idle;

    void giveBack(std::shared_ptr<PixelBuffer> buffer) {
        std::lock_guard lock(mutex);
        if (idle.size() < keep) idle.push_back(std::move(buffer));
        // Otherwise freed on return, outside the lock.
    }
};

// The deleter of a handed-out buffer: back to the shelf while the pool lives, freed otherwise.
struct FramePool::Return {
    std::shared_ptr<PixelBuffer> owner;
    std::weak_ptr<Shelf> shelf;
    void operator()(PixelBuffer*) {
        if (const auto alive = shelf.lock()) alive->giveBack(std::move(owner));
    }
};

FramePool::FramePool(int width, int height, std::size_t keep)
    : width_(width), height_(height), shelf_(std::make_shared<Shelf>()) {
    shelf_->keep = keep;
}

std::shared_ptr<PixelBuffer> FramePool::acquire(Fill fill) {
    std::shared_ptr<PixelBuffer> buffer;
    {
        std::lock_guard lock(shelf_->mutex);
        if (!shelf_->idle.empty()) {
            buffer = std::move(shelf_->idle.back());
            shelf_->idle.pop_back();
        }
    }
    if (!buffer) {
        buffer = PixelBuffer::create(width_, height_);  // zero-filled already
    } else if (fill == Fill::Clear) {
        std::memset(buffer->data(), 0, buffer->byteCount());
    }
    PixelBuffer* raw = buffer.get();
    return std::shared_ptr<PixelBuffer>(raw, Return{std::move(buffer), shelf_});
}

std::size_t FramePool::idleCount() const {
    std::lock_guard lock(shelf_->mutex);
    return shelf_->idle.size();
}

}  // namespace zelvo
