#pragma once
// Decoded pictures to premultiplied BGRA PixelBuffers, scaled when asked, with the source's colour
// matrix and range. Private to platform/media sources. One owner thread at a time.

#include "platform/media/FFmpegHandles.h"
#include "platform/media/FramePool.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvo {

// How a picture meets a size of other proportions: stretched to it, or scaled to cover it keeping
// its proportions, cut at the edges (the middle is kept).
enum class FrameFit { Stretch, Cover };

// How a picture is scaled: swscale's area averaging, or, for previews and the export's pictures at
// their drawn size, 8-bit 4:2:0 planes scaled by libyuv's box filter and then converted at the new
// size, several times faster and a little softer.
enum class ScaleFilter { Area, Fast };

struct FrameScaling {
    FrameFit fit = FrameFit::Stretch;
    ScaleFilter filter = ScaleFilter::Area;
};

class FrameConverter {
public:
    // Width and height 0 keep the frame's own size. Throws zelvo::Error when swscale refuses the format.
    // The buffer comes from a small pool of this converter's, reused once its holders let go.
    std::shared_ptr<PixelBuffer> toBGRA(const AVFrame* frame, int width = 0, int height = 0,
                                        FrameScaling scaling = {});
    // The same into `target`, scaled to its size; every pixel is written.
    void convertInto(const AVFrame* frame, PixelBuffer& target, ScaleFilter filter = ScaleFilter::Area);

private:
    bool scaleWithLibyuv(const AVFrame* frame, PixelBuffer& target);

    std::vector<std::uint8_t> scaledPlanes_;  // the fast filter's planes at the target size
    std::shared_ptr<FramePool> pool_;
    SwsContext* context_ = nullptr;  // owned; swscale's cache call may replace it
    struct Releaser {
        SwsContext** context;
        ~Releaser() { sws_freeContext(*context); }
    } releaser_{&context_};
};

}  // namespace zelvo
