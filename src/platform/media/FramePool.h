#pragma once
// Reusable pixel buffers of one size for streams that make a whole frame per output frame: a
// buffer goes back to the pool when its last holder lets go, so 60 frames a second do not fault in
// and zero fresh pages each time. Keeps at most `keep` idle buffers; the ones in use are not
// counted. Any thread, several at once; buffers it hands out may outlive it (they are then freed).

#include "platform/media/PixelBuffer.h"

#include <cstddef>
#include <memory>

namespace zelvo {

class FramePool {
public:
    enum class Fill { Clear, Any };  // Any: the caller writes every pixel

    FramePool(int width, int height, std::size_t keep);

    int width() const { return width_; }
    int height() const { return height_; }
    // A buffer that only the caller holds; transparent with Fill::Clear.
    std::shared_ptr<PixelBuffer> acquire(Fill fill = Fill::Clear);
    // Idle buffers waiting to be handed out again.
    std::size_t idleCount() const;

private:
    struct Shelf;
    struct Return;
    int width_;
    int height_;
    std::shared_ptr<Shelf> shelf_;
};

}  // namespace zelvo
