#pragma once
// The Instant live compositor: composites the screen, camera and drawing of a running take into a
// finished movie.
// Thread: any (the preview is guarded by the compositor's own lock).

#include <memory>

namespace zelvo {

class PixelBuffer;

class LiveCompositor {
public:
    virtual ~LiveCompositor() = default;
    // The most recent composited frame, read under the preview lock; none before the first.
    virtual std::shared_ptr<const PixelBuffer> latestPreview() const = 0;
};

}  // namespace zelvo
