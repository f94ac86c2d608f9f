#pragma once
// How a composition's video becomes output frames: the frame duration, the render size, the
// instructions that cover composition time, and the compositor that draws each frame from the
// source pictures. The compositor is called on the reader's worker threads, several frames at once.

#include "platform/core/MediaTime.h"
#include "platform/media/FramePool.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

// What to draw over a span of composition time. Subclasses carry the compositor's own render model;
// the reader only reads these two properties. Not changed once reading has started.
class VideoCompositionInstruction {
public:
    virtual ~VideoCompositionInstruction() = default;
    virtual MediaTimeRange timeRange() const = 0;
    // The tracks whose pictures the compositor reads; none means every video track of the reader.
    virtual std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const = 0;
};

using VideoCompositionInstructionRef = std::shared_ptr<const VideoCompositionInstruction>;

struct VideoCompositionRenderContext {
    int width = 0;
    int height = 0;
    // The reader's buffers of the render size, each back in the pool once the writer is done with
    // the frame; without it every frame is a new allocation.
    std::shared_ptr<FramePool> pool = nullptr;

    // A buffer of the render size for the composed frame, that only the caller holds: transparent,
    // or with Fill::Any left as a reused buffer was when the caller writes every pixel itself.
    std::shared_ptr<PixelBuffer> newPixelBuffer(FramePool::Fill fill = FramePool::Fill::Clear) const {
        if (pool && pool->width() == width && pool->height() == height) return pool->acquire(fill);
        return PixelBuffer::create(width, height);
    }
};

// One output frame to draw.
class VideoCompositionRequest {
public:
    VideoCompositionRequest(MediaTime compositionTime, VideoCompositionInstructionRef instruction,
                            std::map<std::int32_t, PixelBufferRef> sourceFrames,
                            VideoCompositionRenderContext renderContext)
        : compositionTime_(compositionTime),
          instruction_(std::move(instruction)),
          sourceFrames_(std::move(sourceFrames)),
          renderContext_(renderContext) {}

    const MediaTime& compositionTime() const { return compositionTime_; }
    // Null when no instruction covers the time.
    const VideoCompositionInstruction* videoCompositionInstruction() const { return instruction_.get(); }
    // The track's picture at this time, in the track's natural orientation and its natural size or
    // the size the compositor's drawnSize() named; null when the track shows nothing here (an empty
    // edit, past its end, or not required).
    PixelBufferRef sourceFrameByTrackID(std::int32_t trackID) const {
        const auto it = sourceFrames_.find(trackID);
        return it == sourceFrames_.end() ? nullptr : it->second;
    }
    const std::map<std::int32_t, PixelBufferRef>& sourceFrames() const { return sourceFrames_; }
    const VideoCompositionRenderContext& renderContext() const { return renderContext_; }

private:
    MediaTime compositionTime_;
    VideoCompositionInstructionRef instruction_;
    std::map<std::int32_t, PixelBufferRef> sourceFrames_;
    VideoCompositionRenderContext renderContext_;
};

// The size a compositor draws a source picture at: the picture is cut at its middle to these
// proportions and scaled to them.
struct DrawnPictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const DrawnPictureSize&) const = default;
};

// A source picture of a frame to draw, as the reader asks the compositor for its size.
struct DrawnPictureQuery {
    const VideoCompositionInstruction* instruction = nullptr;
    std::int32_t trackID = 0;
    MediaTime time;
    int renderWidth = 0;
    int renderHeight = 0;
    int sourceWidth = 0;  // the decoded picture's own size
    int sourceHeight = 0;
};

// Draws output frames. render() and drawnSize() are called from several worker threads at once;
// render() returns a buffer of the render size or throws zelvo::Error, which fails the read with
// that error.
class VideoCompositor {
public:
    virtual ~VideoCompositor() = default;
    virtual PixelBufferRef render(const VideoCompositionRequest& request) = 0;
    // The size to hand the queried picture at, when render() would only shrink it on its way to its
    // drawn size: the reader then converts and scales it in one pass. None: the picture's own size.
    virtual std::optional<DrawnPictureSize> drawnSize(const DrawnPictureQuery& query) const {
        (void)query;
        return std::nullopt;
    }
    // Called once when a read is cancelled; requests still running may finish or throw.
    virtual void cancelAllPendingVideoCompositionRequests() {}
};

struct VideoComposition {
    MediaTime frameDuration;  // 1/30 s for 30 frames a second
    int renderWidth = 0;
    int renderHeight = 0;
    std::vector<VideoCompositionInstructionRef> instructions;
    std::shared_ptr<VideoCompositor> compositor;
};

}  // namespace zelvo
