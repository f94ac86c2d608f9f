#pragma once
// Pictures of one video track by source time, decoded in order and seeking only on a jump; the
// last picture is kept so that repeated times cost nothing. Private to platform/media sources.
// One owner thread at a time.

#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MediaInput.h"
#include "platform/media/VideoComposition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zelvo {

// A decoded picture shared by every output frame that shows it, turned into BGRA once, by the first
// thread that asks and with that thread's converter, so the conversion runs beside the decoding.
// Any thread, several at once.
class DecodedPicture {
public:
    DecodedPicture(ff::FramePtr frame, std::shared_ptr<FramePool> pool)
        : frame_(std::move(frame)), pool_(std::move(pool)) {}
    // The picture in BGRA at its own size, or cut to the proportions of `size` at its middle and
    // scaled to it; the last conversion is kept for the next frame that wants the same. Throws
    // zelvo::Error when the picture cannot be converted.
    PixelBufferRef pixels(FrameConverter& converter, std::optional<DrawnPictureSize> size = std::nullopt);
    // The decoded picture's width and height.
    std::pair<int, int> size() const { return {frame_->width, frame_->height}; }

private:
    std::mutex mutex_;
    ff::FramePtr frame_;
    std::shared_ptr<FramePool> pool_;  // for pictures at their own size
    std::optional<DrawnPictureSize> size_;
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
    // That picture, scaled as currentFrame does, without moving to it; null at the end.
    PixelBufferRef nextFrame(int width, int height, FrameScaling scaling = {});
    // A forward move further than this seeks to the key frame before its target when one lies
    // between (2 s unless set); a shorter one decodes on from the current picture.
    void setLongestDecodeOn(const MediaTime& distance);
    // Where a move to `sourceTime` would start decoding: the current picture when it decodes on from
    // there, else the key frame a seek lands on as the index lists it; invalid without an index.
    MediaTime decodingStartFor(const MediaTime& sourceTime) const;
    // The key frames the container's index lists around `sourceTime`: the last one at or before it
    // and the first one after it, each invalid where there is none. Index times are decode times,
    // which may run a few pictures ahead of the pictures' own stamps.
    struct KeyFrames {
        MediaTime before = MediaTime::invalid();
        MediaTime after = MediaTime::invalid();
    };
    KeyFrames keyFramesAround(const MediaTime& sourceTime) const;
    // Decodes the key frame listed at `indexTime` (a time keyFramesAround gave) on its own: a seek,
    // its one packet and the decoder drained, so that no picture after it is decoded or waited for.
    // Returns its stamp, invalid when no picture came out; the next move seeks. Throws zelvo::Error.
    MediaTime moveToKeyFrame(const MediaTime& indexTime);
    // True once the track has been read to its end behind the current picture.
    bool atEnd() const { return current_.frame && !next_.frame && endOfStream_; }
    // The stamp of the last picture the container's index lists; invalid without an index.
    MediaTime lastIndexedTime() const;
    // Asked between pictures and packets while decoding; true abandons the request with the media
    // layer's cancellation error, the decoder staying where it got to.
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
    void forgetPosition();
    bool keyFrameAfterCurrent(std::int64_t target) const;
    bool seeksFor(std::int64_t target) const;

    std::unique_ptr<MediaInput> input_;
    ff::CodecContextPtr codec_;
    ff::PacketPtr packet_;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    Decoded current_;
    Decoded next_;
    bool endOfStream_ = false;
    bool flushed_ = false;
    bool drained_ = false;  // emptied after a lone key frame: the next move seeks
    double longestDecodeOn_ = 2.0;  // seconds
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
