#pragma once
// Sound of one audio track as interleaved float samples at a chosen rate and channel count, from a
// source time onwards, decoded in order and seeking only when asked for another place.
// Private to platform/media sources. One owner thread at a time.

#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/MediaInput.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelvo {

class AudioTrackDecoder {
public:
    // Opens the track's file through the safe open. Throws zelvo::Error.
    AudioTrackDecoder(const Asset& asset, std::int32_t trackID, int sampleRate, int channels);
    ~AudioTrackDecoder();
    AudioTrackDecoder(const AudioTrackDecoder&) = delete;
    AudioTrackDecoder& operator=(const AudioTrackDecoder&) = delete;

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // The source time the next sample read belongs to, in samples at the output rate.
    std::int64_t position() const { return cursor_; }

    // Continues from `sample` (a source time in samples at the output rate); seeks unless the decoder
    // is already there.
    void moveTo(std::int64_t sample);
    // Appends up to `frames` sample frames to `out`; fewer only at the end of the track. Throws
    // zelvo::Error on a damaged stream.
    std::int64_t read(std::vector<float>& out, std::int64_t frames);

    int seekCount() const { return seeks_; }

private:
    bool decodeMore();
    void convert(const AVFrame* frame);

    std::unique_ptr<MediaInput> input_;
    ff::CodecContextPtr codec_;
    ff::PacketPtr packet_;
    ff::SwrPtr swr_;
    int swrRate_ = 0;
    int swrFormat_ = -1;
    AVChannelLayout swrLayout_{};
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    int rate_;
    int channels_;
    std::int64_t cursor_ = 0;     // the source sample read() returns next
    std::int64_t position_ = 0;   // source sample of pending_[0]
    std::vector<float> pending_;  // converted, not yet read
    bool started_ = false;        // anything decoded since opening or the last seek
    bool aligned_ = false;        // the first frame after a seek fixes the position
    bool flushed_ = false;
    bool finished_ = false;
    int seeks_ = 0;
};

}  // namespace zelvo
