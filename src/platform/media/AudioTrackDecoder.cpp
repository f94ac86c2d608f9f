#include "platform/media/AudioTrackDecoder.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace zelvo {

namespace {

std::string quoted(const std::filesystem::path& path) { return "\"" + path.filename().string() + "\""; }

}  // namespace

AudioTrackDecoder::AudioTrackDecoder(const Asset& asset, std::int32_t trackID, int sampleRate, int channels)
    : rate_(sampleRate), channels_(channels) {
    if (sampleRate < 1000 || sampleRate > 384000 || channels < 1 || channels > 8)
        throw mediaError(MediaErrorCode::InvalidArgument, "Sound was asked for in an unsupported format.");
    const AssetTrack* track = asset.track(trackID);
    if (track == nullptr || track->mediaType != MediaType::Audio)
        throw mediaError(
            MediaErrorCode::NoSuchTrack,
            "The file " + quoted(asset.path()) + " has no audio track " + std::to_string(trackID) + ".");
    input_ = MediaInput::open(asset.path());
    stream_ = track->streamIndex;
    if (stream_ < 0 || static_cast<unsigned>(stream_) >= input_->format()->nb_streams ||
        input_->format()->streams[stream_]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
        throw mediaError(MediaErrorCode::NoSuchTrack,
                         "The file " + quoted(asset.path()) + " changed since it was opened.");
    for (unsigned i = 0; i < input_->format()->nb_streams; ++i)
        input_->format()->streams[i]->discard =
            static_cast<int>(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    timeBase_ = input_->format()->streams[stream_]->time_base;
    codec_ = input_->openDecoder(stream_);
    packet_ = ff::makePacket();
}

AudioTrackDecoder::~AudioTrackDecoder() { av_channel_layout_uninit(&swrLayout_); }

void AudioTrackDecoder::moveTo(std::int64_t sample) {
    // Near the current place (or near the start of a fresh decoder) decoding through is cheaper.
    const bool fresh = !started_ && seeks_ == 0;
    const std::int64_t reach = rate_;
    if (sample >= cursor_ && sample - cursor_ <= reach) {
        cursor_ = sample;
        return;
    }
    if (fresh && sample >= 0 && sample <= 2 * reach) {
        cursor_ = sample;
        return;
    }
    const std::int64_t target = av_rescale_q(sample, AVRational{1, rate_}, timeBase_);
    if (av_seek_frame(input_->format(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(input_->format(), stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0) {
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The file " + quoted(input_->path()) + " could not be searched.");
    }
    avcodec_flush_buffers(codec_.get());
    swr_.reset();
    pending_.clear();
    position_ = sample;
    cursor_ = sample;
    started_ = false;
    aligned_ = false;
    flushed_ = false;
    finished_ = false;
    ++seeks_;
}

void AudioTrackDecoder::convert(const AVFrame* frame) {
    if (!swr_ || frame->sample_rate != swrRate_ || frame->format != swrFormat_ ||
        av_channel_layout_compare(&frame->ch_layout, &swrLayout_) != 0) {
        // The resampler's tables grow with the rate: a sound that changes format midway is checked again.
        if (!soundWithinLimits(input_->limits(), frame->sample_rate, frame->ch_layout.nb_channels, 1))
            throw mediaError(MediaErrorCode::DamagedFile,
                             "The sound of " + quoted(input_->path()) + " is damaged and could not be read.");
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        SwrContext* raw = nullptr;
        const int rc = swr_alloc_set_opts2(
            &raw, &outLayout, AV_SAMPLE_FMT_FLT, rate_, const_cast<AVChannelLayout*>(&frame->ch_layout),
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        swr_.reset(raw);
        // A mono recording (a microphone) plays at full level on both sides, not 3 dB down.
        if (rc >= 0 && frame->ch_layout.nb_channels == 1) {
            const std::vector<double> everyOutput(static_cast<std::size_t>(channels_), 1.0);
            swr_set_matrix(raw, everyOutput.data(), 1);
        }
        if (rc < 0 || swr_init(swr_.get()) < 0) {
            swr_.reset();
            throw mediaError(MediaErrorCode::DecodeFailed,
                             "The sound of " + quoted(input_->path()) + " could not be converted.");
        }
        swrRate_ = frame->sample_rate;
        swrFormat_ = frame->format;
        av_channel_layout_uninit(&swrLayout_);
        av_channel_layout_copy(&swrLayout_, &frame->ch_layout);
    }
    const int inFrames = frame != nullptr ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(swr_.get(), inFrames) + 16;
    const std::size_t offset = pending_.size();
    pending_.resize(offset + static_cast<std::size_t>(capacity) * channels_);
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + offset);
    const int produced = swr_convert(swr_.get(), &out, capacity,
                                     const_cast<const std::uint8_t**>(frame->extended_data), inFrames);
    if (produced < 0) {
        pending_.resize(offset);
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The sound of " + quoted(input_->path()) + " could not be converted.");
    }
    pending_.resize(offset + static_cast<std::size_t>(produced) * channels_);
}

bool AudioTrackDecoder::decodeMore() {
    ff::FramePtr frame = ff::makeFrame();
    for (;;) {
        const int rc = avcodec_receive_frame(codec_.get(), frame.get());
        if (rc == 0) {
            started_ = true;
            if (!aligned_) {
                // The first sound after a seek tells where the decoder really is.
                const std::int64_t pts = frame->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE) position_ = av_rescale_q(pts, timeBase_, AVRational{1, rate_});
                aligned_ = true;
            }
            convert(frame.get());
            return true;
        }
        if (rc == AVERROR_EOF) {
            if (swr_) {  // what the resampler still holds
                const int capacity = swr_get_out_samples(swr_.get(), 0) + 16;
                const std::size_t offset = pending_.size();
                pending_.resize(offset + static_cast<std::size_t>(capacity) * channels_);
                auto* out = reinterpret_cast<std::uint8_t*>(pending_.data() + offset);
                const int produced = swr_convert(swr_.get(), &out, capacity, nullptr, 0);
                pending_.resize(offset + static_cast<std::size_t>(std::max(produced, 0)) * channels_);
            }
            finished_ = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) throw input_->decodeError(rc);
        if (flushed_) {  // a decoder that wants input after the flush has nothing more to give
            finished_ = true;
            return false;
        }
        if (!input_->sendNextPacket(codec_.get(), stream_, packet_.get())) flushed_ = true;
    }
}

std::int64_t AudioTrackDecoder::read(std::vector<float>& out, std::int64_t frames) {
    std::int64_t done = 0;
    while (done < frames) {
        if (pending_.empty()) {
            if (!finished_ && decodeMore()) continue;
            if (pending_.empty()) break;
            continue;
        }
        const std::int64_t have = static_cast<std::int64_t>(pending_.size()) / channels_;
        if (position_ < cursor_) {  // a seek lands on an earlier packet: drop up to the place asked for
            const std::int64_t drop = std::min(have, cursor_ - position_);
            pending_.erase(pending_.begin(), pending_.begin() + drop * channels_);
            position_ += drop;
            continue;
        }
        if (position_ > cursor_) {  // the track starts later than asked: silence until it does
            const std::int64_t gap = std::min(frames - done, position_ - cursor_);
            out.insert(out.end(), static_cast<std::size_t>(gap * channels_), 0.0f);
            cursor_ += gap;
            done += gap;
            continue;
        }
        const std::int64_t take = std::min(have, frames - done);
        out.insert(out.end(), pending_.begin(), pending_.begin() + take * channels_);
        pending_.erase(pending_.begin(), pending_.begin() + take * channels_);
        position_ += take;
        cursor_ += take;
        done += take;
    }
    return done;
}

}  // namespace zelvo
