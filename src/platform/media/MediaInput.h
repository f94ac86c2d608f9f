#pragma once
// The one way outside media reaches FFmpeg: a checked local regular file (OutsideFile) read through
// our own I/O callbacks, so FFmpeg never sees the path as a URL; only the containers we expect; no
// nested opens; bounded probing; picture sizes, sample rates and channel counts within limits, and
// a WAV's chunks within the file, all checked before a decoder or resampler allocates for them.
// Private to platform/media sources (includes FFmpeg). One owner thread at a time.

#include "platform/core/Error.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/OutsideFile.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zelvo {

struct MediaSizeLimits {
    int maxWidth = 16384;
    int maxHeight = 16384;
    std::int64_t maxPixels = 8192ll * 8192ll;
    int maxSampleRate = 384000;
    int maxChannels = 64;
};

enum class MediaKinds : unsigned {
    Movies = 1u << 0,  // QuickTime / MPEG-4 family
    Audio = 1u << 1,   // WAV, MP3, AAC (ADTS), FLAC, Ogg (Vorbis, Opus)
    Images = 1u << 2,  // GIF, PNG, JPEG
    All = 7u,
};

struct MediaOpenOptions {
    MediaKinds kinds = MediaKinds::All;
    MediaSizeLimits limits;
    std::uint64_t maxBytes = OutsideFile::kNoSizeLimit;
    // A movie the user chooses: refused when its index promises samples past the end of the file.
    // Off for the rest, so that a file damaged later still plays up to where its data stops.
    bool wholeMediaData = false;
};

// A sample rate and channel count within the limits and at least `least` each.
bool soundWithinLimits(const MediaSizeLimits& limits, int sampleRate, int channels, int least);

// The demuxer names FFmpeg may pick for the given kinds, comma-separated.
std::string mediaFormatWhitelist(MediaKinds kinds);

class MediaInput {
public:
    // Opens, probes the streams and checks them. Throws zelvo::Error (Zelvo.MediaError).
    static std::unique_ptr<MediaInput> open(const std::filesystem::path& path,
                                            const MediaOpenOptions& options = {});

    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* format() const { return format_; }
    const std::filesystem::path& path() const { return file_.path(); }
    const MediaSizeLimits& limits() const { return limits_; }

    // A decoder for the stream, opened with the size limits applied. Throws zelvo::Error.
    ff::CodecContextPtr openDecoder(int streamIndex, int threadCount = 1) const;
    // Sends the stream's next packet to the decoder, passing over damaged ones up to a limit. At the
    // end of the file, or where a cut-off file stops, sends the flush instead and returns false.
    // A video picture that no other picture is built from and that ends by `skipUnreferencedBefore`
    // (a stamp in the stream's time base) is not decoded: a seek on its way to a later picture has no
    // use for it. Throws zelvo::Error.
    bool sendNextPacket(AVCodecContext* codec, int streamIndex, AVPacket* scratch,
                        std::int64_t skipUnreferencedBefore = AV_NOPTS_VALUE) const;
    // The error for a failed decoder call.
    Error decodeError(int averror) const;

private:
    MediaInput(OutsideFile file, MediaSizeLimits limits);

    OutsideFile file_;
    MediaSizeLimits limits_;
    std::int64_t position_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;

    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
};

}  // namespace zelvo
