#pragma once
// Decoded pictures to premultiplied BGRA PixelBuffers, scaled when asked, with the source's colour
// matrix and range. Private to platform/media sources. One owner thread at a time.

#include "platform/media/FFmpegHandles.h"
#include "platform/media/PixelBuffer.h"

#include <memory>

namespace zelvo {

class FrameConverter {
public:
    // Width and height 0 keep the frame's own size. Throws zelvo::Error when swscale refuses the format.
    std::shared_ptr<PixelBuffer> toBGRA(const AVFrame* frame, int width = 0, int height = 0);

private:
    SwsContext* context_ = nullptr;  // owned; swscale's cache call may replace it
    struct Releaser {
        SwsContext** context;
        ~Releaser() { sws_freeContext(*context); }
    } releaser_{&context_};
};

}  // namespace zelvo
