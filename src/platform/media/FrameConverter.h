#pragma once
// Decoded pictures to premultiplied BGRA PixelBuffers, scaled when asked, with the source's colour
// matrix and range. Private to platform/media sources. One owner thread at a time.

#include "platform/media/FFmpegHandles.h"
#include "platform/media/FramePool.h"
#include "platform/media/PixelBuffer.h"

#include <memory>

namespace zelvo {

// How a picture meets a size of other proportions: stretched to it, or scaled to cover it keeping
// its proportions, cut at the edges (the middle is kept).
enum class FrameFit { Stretch, Cover };

class FrameConverter {
public:
    // Width and height 0 keep the frame's own size. Throws zelvo::Error when swscale refuses the format.
    // The buffer comes from a small pool of this converter's, reused once its holders let go.
    std::shared_ptr<PixelBuffer> toBGRA(const AVFrame* frame, int width = 0, int height = 0,
                                        FrameFit fit = FrameFit::Stretch);
    // The same into `target`, scaled to its size; every pixel is written.
    void convertInto(const AVFrame* frame, PixelBuffer& target);

private:
    std::shared_ptr<FramePool> pool_;
    SwsContext* context_ = nullptr;  // owned; swscale's cache call may replace it
    struct Releaser {
        SwsContext** context;
        ~Releaser() { sws_freeContext(*context); }
    } releaser_{&context_};
};

}  // namespace zelvo
