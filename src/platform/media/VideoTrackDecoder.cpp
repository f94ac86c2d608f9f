#include "platform/media/VideoTrackDecoder.h"

#include "platform/core/MediaTimeAV.h"
#include "platform/media/MediaError.h"

#include <limits>

namespace zelvo {

namespace {

// A forward jump longer than this seeks; a shorter one decodes through.
constexpr double kJumpSeconds = 2.0;

std::string quoted(const std::filesystem::path& path) { return "\"" + path.filename().string() + "\""; }

}  // namespace

VideoTrackDecoder::VideoTrackDecoder(const Asset& asset, std::int32_t trackID, int threadCount) {
    const AssetTrack* track = asset.track(trackID);
    if (track == nullptr || track->mediaType != MediaType::Video)
        throw mediaError(
            MediaErrorCode::NoSuchTrack,
            "The file " + quoted(asset.path()) + " has no video track " + std::to_string(trackID) + ".");
    MediaOpenOptions options;
    options.kinds = MediaKinds::All;
    input_ = MediaInput::open(asset.path(), options);
    stream_ = track->streamIndex;
    if (stream_ < 0 || static_cast<unsigned>(stream_) >= input_->format()->nb_streams ||
        input_->format()->streams[stream_]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        throw mediaError(MediaErrorCode::NoSuchTrack,
                         "The file " + quoted(asset.path()) + " changed since it was opened.");
    for (unsigned i = 0; i < input_->format()->nb_streams; ++i)
        input_->format()->streams[i]->discard =
            static_cast<int>(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    timeBase_ = input_->format()->streams[stream_]->time_base;
    codec_ = input_->openDecoder(stream_, threadCount);
    packet_ = ff::makePacket();
}

bool VideoTrackDecoder::decodeNext(Decoded& out) {
    for (;;) {
        ff::FramePtr frame = ff::makeFrame();
        const int rc = avcodec_receive_frame(codec_.get(), frame.get());
        if (rc == 0) {
            std::int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + 1;
            lastPts_ = pts;
            out.frame = std::move(frame);
            out.pts = pts;
            ++decoded_;
            return true;
        }
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) throw input_->decodeError(rc);
        if (flushed_) return false;
        // End of file, or a cut-off one: what was read so far is what the track holds.
        if (!input_->sendNextPacket(codec_.get(), stream_, packet_.get(), skipUnreferencedBefore_))
            flushed_ = true;
    }
}

bool VideoTrackDecoder::keyFrameAfterCurrent(std::int64_t target) const {
    // A seek lands on the key frame before the target; when that is no later than the current
    // picture (a long group of pictures), decoding on is cheaper than decoding that stretch again.
    AVStream* stream = input_->format()->streams[stream_];
    const int index = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (index < 0) return true;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
    return entry == nullptr || entry->timestamp > current_.pts;
}

void VideoTrackDecoder::seekTo(std::int64_t target) {
    AVFormatContext* format = input_->format();
    if (av_seek_frame(format, stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0 &&
        avformat_seek_file(format, stream_, INT64_MIN, target, target, 0) < 0) {
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The file " + quoted(input_->path()) + " could not be searched.");
    }
    avcodec_flush_buffers(codec_.get());
    current_ = {};
    next_ = {};
    currentPixels_.reset();
    currentPicture_.reset();
    endOfStream_ = false;
    flushed_ = false;
    lastPts_ = AV_NOPTS_VALUE;
    ++seeks_;
}

const AVFrame* VideoTrackDecoder::locate(const MediaTime& sourceTime, const MediaTime& toleranceBefore,
                                         bool skipUnused) {
    if (!sourceTime.isNumeric())
        throw mediaError(MediaErrorCode::InvalidArgument, "A picture was asked for at an invalid time.");
    const std::int64_t target = toAVTimestamp(sourceTime, timeBase_);
    // Without a tolerance the picture after is decoded too, to be sure none lies closer.
    const std::int64_t earliest = toleranceBefore > MediaTime::zero()
                                      ? toAVTimestamp(sourceTime - toleranceBefore, timeBase_)
                                      : std::numeric_limits<std::int64_t>::max();
    const auto jump = static_cast<std::int64_t>(kJumpSeconds * timeBase_.den / std::max(timeBase_.num, 1));
    const bool started = current_.frame != nullptr || decoded_ > 0;
    const bool seek = current_.frame != nullptr ? target < current_.pts || (target > current_.pts + jump &&
                                                                            keyFrameAfterCurrent(target))
                                                : started || target > jump;
    if (seek) seekTo(target);
    // A picture ending by the earliest one that will do is never shown (the next one lies between).
    struct SkipScope {
        std::int64_t& skip;
        ~SkipScope() { skip = AV_NOPTS_VALUE; }
    } skipScope{skipUnreferencedBefore_};
    if (skipUnused) skipUnreferencedBefore_ = toleranceBefore > MediaTime::zero() ? earliest : target;
    if (!current_.frame && !decodeNext(current_)) {
        endOfStream_ = true;
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The file " + quoted(input_->path()) + " holds no pictures.");
    }
    for (;;) {
        if (!next_.frame && !endOfStream_) {
            if (current_.pts >= earliest) break;
            if (interrupted_ && interrupted_())
                throw mediaError(MediaErrorCode::Cancelled, "The picture is no longer wanted.");
            if (!decodeNext(next_)) endOfStream_ = true;
        }
        if (!next_.frame || next_.pts > target) break;
        current_ = std::move(next_);
        next_ = {};
        currentPixels_.reset();
        currentPicture_.reset();
    }
    return current_.frame.get();
}

PixelBufferRef VideoTrackDecoder::frameAt(const MediaTime& sourceTime) {
    const AVFrame* frame = locate(sourceTime);
    if (!currentPixels_) currentPixels_ = converter_.toBGRA(frame);
    return currentPixels_;
}

std::shared_ptr<DecodedPicture> VideoTrackDecoder::pictureAt(const MediaTime& sourceTime) {
    const AVFrame* frame = locate(sourceTime);
    if (currentPicture_) return currentPicture_;
    if (frame->width <= 0 || frame->height <= 0)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture has no size.");
    // Pictures converted ahead for the frames in flight, back here when those are written. The pool
    // keeps as many as were ever in use at once (a 60 fps source has a new picture for every frame
    // in flight and every one queued), so the steady state faults in no fresh pages.
    constexpr std::size_t kIdlePictures = 16;
    if (!picturePool_ || picturePool_->width() != frame->width || picturePool_->height() != frame->height)
        picturePool_ = std::make_shared<FramePool>(frame->width, frame->height, kIdlePictures);
    ff::FramePtr reference(av_frame_clone(frame));
    if (!reference) throw std::bad_alloc();
    currentPicture_ = std::make_shared<DecodedPicture>(std::move(reference), picturePool_);
    return currentPicture_;
}

PixelBufferRef DecodedPicture::pixels(FrameConverter& converter) {
    std::lock_guard lock(mutex_);
    if (!pixels_) {
        auto buffer = pool_->acquire(FramePool::Fill::Any);
        converter.convertInto(frame_.get(), *buffer);
        pixels_ = std::move(buffer);
        frame_.reset();
    }
    return pixels_;
}

PixelBufferRef VideoTrackDecoder::frameAt(const MediaTime& sourceTime, int width, int height) {
    const AVFrame* frame = locate(sourceTime);
    if (width == frame->width && height == frame->height) return frameAt(sourceTime);
    return converter_.toBGRA(frame, width, height);
}

MediaTime VideoTrackDecoder::stamp(std::int64_t pts) const {
    if (timeBase_.num == 1) return {pts, timeBase_.den};
    return fromAVTimestamp(pts, timeBase_);
}

MediaTime VideoTrackDecoder::currentFrameTime() const {
    if (!current_.frame) return MediaTime::invalid();
    return stamp(current_.pts);
}

MediaTime VideoTrackDecoder::moveTo(const MediaTime& sourceTime, const MediaTime& toleranceBefore) {
    locate(sourceTime, toleranceBefore, true);
    return currentFrameTime();
}

PixelBufferRef VideoTrackDecoder::currentFrame(int width, int height, FrameScaling scaling) {
    if (!current_.frame)
        throw mediaError(MediaErrorCode::InvalidArgument, "A picture was asked for before any was decoded.");
    const AVFrame* frame = current_.frame.get();
    if (width <= 0 || height <= 0 || (width == frame->width && height == frame->height)) {
        if (!currentPixels_) currentPixels_ = converter_.toBGRA(frame);
        return currentPixels_;
    }
    return converter_.toBGRA(frame, width, height, scaling);
}

MediaTime VideoTrackDecoder::nextFrameTime() {
    if (!current_.frame) return MediaTime::invalid();
    if (!next_.frame && !endOfStream_ && !decodeNext(next_)) endOfStream_ = true;
    return next_.frame ? stamp(next_.pts) : MediaTime::invalid();
}

MediaTime VideoTrackDecoder::lastIndexedTime() const {
    AVStream* stream = input_->format()->streams[stream_];
    const int count = avformat_index_get_entries_count(stream);
    const AVIndexEntry* last = count > 0 ? avformat_index_get_entry(stream, count - 1) : nullptr;
    return last != nullptr ? stamp(last->timestamp) : MediaTime::invalid();
}

}  // namespace zelvo
