#include "platform/media/VideoTrackDecoder.h"

#include "platform/core/MediaTimeAV.h"
#include "platform/media/MediaError.h"

#include <limits>

namespace zelvo {

namespace {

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
        // Between packets too: a frame-threaded decoder takes several in before its first picture.
        if (interrupted_ && interrupted_())
            throw mediaError(MediaErrorCode::Cancelled, "The picture is no longer wanted.");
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
    forgetPosition();
}

void VideoTrackDecoder::forgetPosition() {
    avcodec_flush_buffers(codec_.get());
    current_ = {};
    next_ = {};
    currentPixels_.reset();
    currentPicture_.reset();
    endOfStream_ = false;
    flushed_ = false;
    drained_ = false;
    lastPts_ = AV_NOPTS_VALUE;
    ++seeks_;
}

bool VideoTrackDecoder::seeksFor(std::int64_t target) const {
    const auto jump = static_cast<std::int64_t>(longestDecodeOn_ * timeBase_.den / std::max(timeBase_.num, 1));
    if (drained_) return true;
    if (current_.frame == nullptr) return decoded_ > 0 || target > jump;
    return target < current_.pts || (target > current_.pts + jump && keyFrameAfterCurrent(target));
}

void VideoTrackDecoder::setLongestDecodeOn(const MediaTime& distance) {
    if (distance.isNumeric()) longestDecodeOn_ = std::max(0.0, distance.seconds());
}

MediaTime VideoTrackDecoder::decodingStartFor(const MediaTime& sourceTime) const {
    if (!sourceTime.isNumeric()) return MediaTime::invalid();
    const std::int64_t target = toAVTimestamp(sourceTime, timeBase_);
    if (current_.frame != nullptr && !seeksFor(target)) return stamp(current_.pts);
    return keyFramesAround(sourceTime).before;
}

VideoTrackDecoder::KeyFrames VideoTrackDecoder::keyFramesAround(const MediaTime& sourceTime) const {
    KeyFrames keys;
    if (!sourceTime.isNumeric()) return keys;
    AVStream* stream = input_->format()->streams[stream_];
    const std::int64_t target = toAVTimestamp(sourceTime, timeBase_);
    const auto at = [&](int index) {
        const AVIndexEntry* entry = index >= 0 ? avformat_index_get_entry(stream, index) : nullptr;
        return entry != nullptr ? stamp(entry->timestamp) : MediaTime::invalid();
    };
    keys.before = at(av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD));
    if (target < std::numeric_limits<std::int64_t>::max()) keys.after = at(av_index_search_timestamp(stream, target + 1, 0));
    return keys;
}

MediaTime VideoTrackDecoder::moveToKeyFrame(const MediaTime& indexTime) {
    if (!indexTime.isNumeric())
        throw mediaError(MediaErrorCode::InvalidArgument, "A key frame was asked for at an invalid time.");
    const std::int64_t target = toAVTimestamp(indexTime, timeBase_);
    // Forward from the index time: a demuxer that takes the time for a presentation time shifts it
    // back by the reordering delay, where a backward seek would land on the key frame before.
    if (av_seek_frame(input_->format(), stream_, target, 0) < 0 &&
        av_seek_frame(input_->format(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The file " + quoted(input_->path()) + " could not be searched.");
    forgetPosition();
    drained_ = true;
    // Its packet alone, then the end of the stream: the picture comes out without the decoder
    // waiting for the pictures after it to fill its reordering.
    const bool sent = input_->sendNextPacket(codec_.get(), stream_, packet_.get());
    if (sent) avcodec_send_packet(codec_.get(), nullptr);
    flushed_ = true;
    if (!decodeNext(current_)) return MediaTime::invalid();
    return currentFrameTime();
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
    if (seeksFor(target)) seekTo(target);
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

PixelBufferRef DecodedPicture::pixels(FrameConverter& converter, std::optional<DrawnPictureSize> size) {
    std::lock_guard lock(mutex_);
    if (size && size->width == frame_->width && size->height == frame_->height) size.reset();
    if (pixels_ && size_ == size) return pixels_;
    if (size) {
        // The fast filter is an area average on the 4:2:0 planes, at a fraction of the pixels.
        pixels_ = converter.toBGRA(frame_.get(), size->width, size->height, {FrameFit::Cover, ScaleFilter::Fast});
    } else {
        auto buffer = pool_->acquire(FramePool::Fill::Any);
        converter.convertInto(frame_.get(), *buffer);
        pixels_ = std::move(buffer);
    }
    size_ = size;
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
    // A lone key frame has nothing behind it in the decoder: back to it the ordinary way first.
    if (drained_) locate(stamp(current_.pts));
    if (!next_.frame && !endOfStream_ && !decodeNext(next_)) endOfStream_ = true;
    return next_.frame ? stamp(next_.pts) : MediaTime::invalid();
}

PixelBufferRef VideoTrackDecoder::nextFrame(int width, int height, FrameScaling scaling) {
    if (!nextFrameTime().isNumeric()) return nullptr;
    return converter_.toBGRA(next_.frame.get(), std::max(width, 0), std::max(height, 0), scaling);
}

MediaTime VideoTrackDecoder::lastIndexedTime() const {
    AVStream* stream = input_->format()->streams[stream_];
    const int count = avformat_index_get_entries_count(stream);
    const AVIndexEntry* last = count > 0 ? avformat_index_get_entry(stream, count - 1) : nullptr;
    return last != nullptr ? stamp(last->timestamp) : MediaTime::invalid();
}

}  // namespace zelvo
