#pragma once
// Pictures of one video track by source time, decoded in order and seeking only on a jump; the
// last picture is kept so that repeated times cost nothing. Private to platform/media sources.
// One owner thread at a time.

#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MediaInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zelvo {

// A decoded picture shared by every output frame that shows it, turned into BGRA once, by the first
// thread that asks and with that thread's converter, so the conversion runs beside the decoding.
// Any thread, several at once.
class DecodedPicture {
public:
    DecodedPicture(ff::FramePtr frame, std::shared_ptr<FramePool> pool)
        : frame_(std::move(frame)), pool_(std::move(pool)) {}
    // Throws zelvo::Error when the picture cannot be converted.
    PixelBufferRef pixels(FrameConverter& converter);

private:
    std::mutex mutex_;
    ff::FramePtr frame_;  // released once converted
    std::shared_ptr<FramePool> pool_;
    PixelBufferRef pixels_;
};

class VideoTrackDecoder {
public:
    // Opens the track's file through the safe open. Throws zelvo::Error.
    VideoTrackDecoder(const Asset& asset, std::int32_t trackID, int threadCount = 1);

    // The picture shown at `sourceTime`: the last one stamped at or before it (the first picture for
    // earlier times, the last one for later times). Throws zelvo::Error on a damaged stream.
    PixelBufferRef frameAt(const MediaTime& sourceTime);
    // The same picture still to be converted, by whichever thread needs its pixels first.
    std::shared_ptr<DecodedPicture> pictureAt(const MediaTime& sourceTime);
    // The same, scaled to `width` x `height`, not kept.
    PixelBufferRef frameAt(const MediaTime& sourceTime, int width, int height);
    // The stamp of the picture last returned.
    MediaTime currentFrameTime() const;

    // For a player that moves and converts separately. Moves to the picture shown at `sourceTime`
    // without converting it; with a tolerance, the first picture decoded that is stamped at most
    // that much earlier will do. On the way, pictures that nothing is built from and that end
    // before it are not decoded at all. Returns its stamp. Throws zelvo::Error.
    MediaTime moveTo(const MediaTime& sourceTime, const MediaTime& toleranceBefore = MediaTime::zero());
    // The picture moved to, scaled to `width` x `height` as `scaling` says (0 keeps its own size).
    PixelBufferRef currentFrame(int width, int height, FrameScaling scaling = {});
    // The stamp of the picture after the current one, decoding it if need be; invalid at the end.
    MediaTime nextFrameTime();
    // True once the track has been read to its end behind the current picture.
    bool atEnd() const { return current_.frame && !next_.frame && endOfStream_; }
    // The stamp of the last picture the container's index lists; invalid without an index.
    MediaTime lastIndexedTime() const;
    // Asked between pictures while decoding towards a time; true abandons the request with the
    // media layer's cancellation error, the decoder staying where it got to.
    void setInterruption(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }

    // Pictures decoded so far and seeks made: what the tests measure "sequential" by.
    int decodedFrameCount() const { return decoded_; }
    int seekCount() const { return seeks_; }

private:
    struct Decoded {
        ff::FramePtr frame;
        std::int64_t pts = 0;
    };

    const AVFrame* locate(const MediaTime& sourceTime, const MediaTime& toleranceBefore = MediaTime::zero(),
                          bool skipUnused = false);
    MediaTime stamp(std::int64_t pts) const;
    bool decodeNext(Decoded& out);
    void seekTo(std::int64_t target);
    bool keyFrameAfterCurrent(std::int64_t target) const;

    std::unique_ptr<MediaInput> input_;
    ff::CodecContextPtr codec_;
    ff::PacketPtr packet_;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    Decoded current_;
    Decoded next_;
    bool endOfStream_ = false;
    bool flushed_ = false;
    std::int64_t lastPts_ = AV_NOPTS_VALUE;
    PixelBufferRef currentPixels_;
    std::shared_ptr<DecodedPicture> currentPicture_;
    std::shared_ptr<FramePool> picturePool_;
    FrameConverter converter_;
    int decoded_ = 0;
    int seeks_ = 0;
    std::function<bool()> interrupted_;
    std::int64_t skipUnreferencedBefore_ = AV_NOPTS_VALUE;  // while locating with skipUnused
};

}  // namespace zelvo
