#pragma once
// Reads a composition's video as composed BGRA frames: for each output time k x frame duration it
// maps every required track through its segments to a source time, decodes that track in order (one
// decoder per source track, reused, seeking only on a jump), hands the pictures and the instruction to
// the compositor and returns the output frame. Decoding runs on one worker thread; turning the
// pictures into BGRA and compositing run on several, with a bounded number of frames in flight, so
// memory does not grow with the length. Output buffers are reused once the consumer lets go of them.
// Owned by one thread (the one that pulls frames); its own threads never touch caller state.

#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"
#include "platform/media/Composition.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/ReaderStatus.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

struct VideoFrame {
    MediaTime presentationTime;
    MediaTime duration;
    PixelBufferRef pixels;
};

struct VideoCompositionReaderOptions {
    int framesInFlight = 4;     // composed frames prepared ahead of the puller
    int compositorThreads = 0;  // 0: one per core, at most framesInFlight
    int decoderThreads = 2;     // per decoder
    // Added to the nice value of the reader's own threads (decoding and compositing), so that a
    // consumer that sets the pace, such as an encoder, is never kept from a core by work that has
    // frames to spare. 0 keeps the caller's priority.
    int threadNiceness = 0;
    // The span of composition time to read; invalid reads from zero to the composition's duration.
    MediaTimeRange timeRange = MediaTimeRange::invalid();
};

class VideoCompositionReader {
public:
    // `videoTrackIDs` are the composition tracks the output reads (the compositor's source tracks).
    // The composition and the video composition are copied; nothing is read until startReading().
    VideoCompositionReader(Composition composition, VideoComposition videoComposition,
                           std::vector<std::int32_t> videoTrackIDs,
                           VideoCompositionReaderOptions options = {});
    ~VideoCompositionReader();
    VideoCompositionReader(const VideoCompositionReader&) = delete;
    VideoCompositionReader& operator=(const VideoCompositionReader&) = delete;

    // False, with status() Failed and error() set, when the composition cannot be read as given.
    bool startReading();
    // The next output frame, blocking until it is composed; nullopt once the span is read (Completed),
    // after a failure (Failed, error() set) or after cancelReading() (Cancelled).
    std::optional<VideoFrame> copyNextFrame();
    // Stops the worker threads; safe to call from another thread while copyNextFrame() waits.
    void cancelReading();

    ReaderStatus status() const;
    std::optional<Error> error() const;
    // Number of output frames the span holds.
    std::int64_t frameCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zelvo
