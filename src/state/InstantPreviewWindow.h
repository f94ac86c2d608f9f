#pragma once
// The small floating live preview of an Instant recording. The Instant subsystem provides the real
// one. Thread: main thread.

#include <functional>
#include <memory>

namespace zelvo {

class PixelBuffer;

class InstantPreviewWindow {
public:
    // The latest frame to draw, or null.
    using FrameProvider = std::function<std::shared_ptr<const PixelBuffer>()>;

    virtual ~InstantPreviewWindow() = default;
    // Shows the panel and asks `frameProvider` for a frame on its own timer.
    virtual void show(FrameProvider frameProvider) = 0;
    // Stops the timer and takes the panel away; harmless when not shown.
    virtual void hide() = 0;
};

}  // namespace zelvo
