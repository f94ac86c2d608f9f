#include "platform/image/ImagePixels.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace zelvo::pixels {

namespace {

class BufferPool {
public:
    static constexpr std::size_t kSmallestKept = 256 * 1024;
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
    if (count < 2 || count * pixelsPerRow < kSerialPixels) {
        rows(0, count);
        return;
    }
    const int stripes = std::min(count, 64);
    cv::parallel_for_(
        cv::Range(0, count), [&](const cv::Range& range) { rows(range.start, range.end); }, stripes);
}

}  // namespace zelvo::pixels
