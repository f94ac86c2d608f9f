#include "platform/media/MediaInput.h"

#include "platform/media/MappedMemory.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace zelvo {

namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr int kMaxStreams = 64;
// Damaged packets in a row before a stream counts as unreadable.
constexpr int kMaxBadPackets = 64;
// Probing reads and holds no more than this, whatever the file declares.
constexpr int kFormatProbeBytes = 1 << 20;
constexpr std::int64_t kStreamProbeBytes = 5'000'000;
constexpr std::int64_t kStreamProbeMicroseconds = 5'000'000;
constexpr int kMaxProbePackets = 500;

struct FormatFamily {
    MediaKinds kind;
    const char* demuxers;
};

// The containers we expect from outside; anything else FFmpeg recognises (playlists, concat lists,
// network descriptions, raw streams) is refused.
constexpr FormatFamily kFormatFamilies[] = {
    {MediaKinds::Movies, "mov,mp4,m4a,3gp,3g2,mj2"},
    {MediaKinds::Audio, "wav,mp3,aac,flac,ogg"},
    {MediaKinds::Images, "gif,png_pipe,jpeg_pipe"},
};

bool has(MediaKinds set, MediaKinds kind) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(kind)) != 0;
}

std::string quoted(const std::filesystem::path& path) { return "\"" + path.filename().string() + "\""; }

// Nested opens (data references, playlists, sidecar files) never happen for outside media.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

Error damaged(const std::filesystem::path& path, const std::string& detail) {
    return mediaError(MediaErrorCode::DamagedFile,
                      "The file " + quoted(path) + " is damaged and could not be read (" + detail + ").");
}

Error tooLarge(const std::filesystem::path& path, int width, int height) {
    return mediaError(MediaErrorCode::ImageTooLarge,
                      "The file " + quoted(path) + " has a picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels, more than Zelvo opens.");
}

bool withinLimits(const MediaSizeLimits& limits, int width, int height) {
    if (width < 0 || height < 0) return false;
    return width <= limits.maxWidth && height <= limits.maxHeight &&
           static_cast<std::int64_t>(width) * height <= limits.maxPixels;
}

void checkStreams(const AVFormatContext* format, const MediaSizeLimits& limits,
                  const std::filesystem::path& path) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !withinLimits(limits, par->width, par->height))
            throw tooLarge(path, par->width, par->height);
        // Zero is not known yet; the decoder refuses it later.
        if (par->codec_type == AVMEDIA_TYPE_AUDIO &&
            !soundWithinLimits(limits, par->sample_rate, par->ch_layout.nb_channels, 0)) {
            throw damaged(path,
                          soundWithinLimits(limits, par->sample_rate, 0, 0)
                              ? "its sound claims " + std::to_string(par->ch_layout.nb_channels) + " channels"
                              : "its sound claims " + std::to_string(par->sample_rate) + " samples a second");
        }
    }
}

// Reads a file in windows, for the chunk walk below.
class FileWindow {
public:
    explicit FileWindow(const OutsideFile& file) : file_(file) {}

    // False where the file ends before `count` bytes.
    bool read(std::uint64_t at, std::uint8_t* out, std::size_t count) {
        if (at < start_ || at + count > start_ + bytes_.size()) {
            bytes_.resize(kWindow);
            std::size_t filled = 0;
            while (filled < kWindow) {
                const ssize_t n = ::pread(file_.descriptor(), bytes_.data() + filled, kWindow - filled,
                                          static_cast<off_t>(at + filled));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                filled += static_cast<std::size_t>(n);
            }
            bytes_.resize(filled);
            start_ = at;
            if (count > filled) return false;
        }
        std::memcpy(out, bytes_.data() + (at - start_), count);
        return true;
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;
    const OutsideFile& file_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> bytes_;
};

std::uint32_t readU32(const std::uint8_t* p, bool bigEndian) {
    return bigEndian
               ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
               : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
}

bool isTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// FFmpeg's WAV reader allocates what these chunks declare (a LIST's texts, a bext history, an ID3
// tag) before it meets the end of the file inside them.
constexpr const char* kReadWavChunks[] = {"fmt ", "fact", "bext", "LIST", "list", "ID3 ", "id3 ",
                                          "SMV0", "cue ", "smpl", "ds64", "axml", "iXML"};

// Walks a WAV's chunks as FFmpeg does (each starts on an even offset; the sound chunk's size comes
// from ds64 in RF64 and BW64 files) and refuses a chunk FFmpeg would read that runs past the end.
void checkWavChunks(const OutsideFile& file, const std::filesystem::path& path) {
    FileWindow window(file);
    std::uint8_t header[12];
    if (!window.read(0, header, sizeof header)) return;  // too short: FFmpeg says so
    const bool bigEndian = isTag(header, "RIFX");
    const bool wide = isTag(header, "RF64") || isTag(header, "BW64");
    std::uint64_t wideDataSize = 0;
    const std::uint64_t size = file.size();
    std::uint64_t offset = sizeof header;
    while (offset + 8 <= size) {
        std::uint8_t chunk[8];
        if (!window.read(offset, chunk, sizeof chunk)) return;
        std::uint64_t length = readU32(chunk + 4, bigEndian);
        if (isTag(chunk, "data")) {
            if (wide) length = wideDataSize;
            // Sound to the end of the file, or a recording cut off: FFmpeg reads no further chunks.
            if (length == 0 || offset + 8 + length > size) return;
        } else if (offset + 8 + length > size) {
            for (const char* tag : kReadWavChunks) {
                if (isTag(chunk, tag)) throw damaged(path, "a part runs past the end of the file");
            }
            return;  // a chunk nobody reads; FFmpeg stops there too
        } else if (wide && isTag(chunk, "ds64") && length >= 24) {
            std::uint8_t sizes[16];
            if (!window.read(offset + 8, sizes, sizeof sizes)) return;
            wideDataSize =
                std::uint64_t(readU32(sizes + 8, false)) | std::uint64_t(readU32(sizes + 12, false)) << 32;
        }
        const std::uint64_t end = offset + 8 + length;
        offset = end + (end & 1);
    }
}

std::uint64_t readU64(const std::uint8_t* p) {
    return std::uint64_t(readU32(p, true)) << 32 | readU32(p + 4, true);
}

// Whether a QuickTime / MPEG-4 file is built of fragments (a `moof` box, or an `mvex` in its index):
// its index then grows as the fragments are read, and a crash-safe recording cut off by a kill keeps
// its whole fragments playable. Walks the top-level boxes and the index's children, headers only.
bool isFragmentedMovie(const OutsideFile& file) {
    constexpr int kMaxBoxes = 4096;
    FileWindow window(file);
    const std::uint64_t size = file.size();
    const auto walk = [&](std::uint64_t from, std::uint64_t to, auto&& visit) {
        std::uint64_t offset = from;
        for (int boxes = 0; boxes < kMaxBoxes && offset + 8 <= to; ++boxes) {
            std::uint8_t header[16];
            if (!window.read(offset, header, 8)) return;
            std::uint64_t length = readU32(header, true);
            if (length == 1) {
                if (offset + 16 > to || !window.read(offset, header, 16)) return;
                length = readU64(header + 8);
            } else if (length == 0) {
                length = to - offset;
            }
            if (length < 8 || length > to - offset) length = to - offset;
            if (visit(header + 4, offset, length)) return;
            offset += length;
        }
    };
    bool fragmented = false;
    walk(0, size, [&](const std::uint8_t* type, std::uint64_t offset, std::uint64_t length) {
        if (isTag(type, "moof")) fragmented = true;
        if (isTag(type, "moov")) {
            walk(offset + 8, offset + length, [&](const std::uint8_t* child, std::uint64_t, std::uint64_t) {
                if (isTag(child, "mvex")) fragmented = true;
                return fragmented;
            });
        }
        return fragmented;
    });
    return fragmented;
}

// "m:ss", as the program shows a movie's length.
std::string minutesAndSeconds(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, seconds));
    const long long rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// A movie whose index promises samples past the end of the file (a download or copy that stopped
// part-way) would play to where its data ends and then freeze: refused when it is opened.
void checkMediaDataIsThere(const AVFormatContext* format, const OutsideFile& file,
                           const std::filesystem::path& path) {
    const auto size = static_cast<std::int64_t>(file.size());
    double stated = 0;
    std::optional<double> covered;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        const int count = avformat_index_get_entries_count(stream);
        bool cut = false;
        std::int64_t lastWhole = AV_NOPTS_VALUE;
        for (int n = 0; n < count; ++n) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, n);
            if (entry == nullptr || entry->size <= 0) continue;
            if (entry->pos < 0 || entry->pos > size || entry->size > size - entry->pos) {
                cut = true;
            } else if (!cut) {
                lastWhole = entry->timestamp;
            }
        }
        if (count > 0 && stream->duration > 0)
            stated = std::max(stated, stream->duration * av_q2d(stream->time_base));
        if (!cut) continue;
        const double start =
            stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * av_q2d(stream->time_base);
        const double here = lastWhole == AV_NOPTS_VALUE ? 0 : lastWhole * av_q2d(stream->time_base) - start;
        covered = std::min(covered.value_or(here), here);
    }
    if (!covered) return;
    throw mediaError(MediaErrorCode::CutOff,
                     "The file " + quoted(path) + " is cut off: only " + minutesAndSeconds(*covered) +
                         " of its " + minutesAndSeconds(std::ceil(stated)) +
                         " are there, perhaps because it was not copied or downloaded whole.");
}

}  // namespace

bool soundWithinLimits(const MediaSizeLimits& limits, int sampleRate, int channels, int least) {
    return sampleRate >= least && sampleRate <= limits.maxSampleRate && channels >= least &&
           channels <= limits.maxChannels;
}

std::string mediaFormatWhitelist(MediaKinds kinds) {
    std::string list;
    for (const FormatFamily& family : kFormatFamilies) {
        if (!has(kinds, family.kind)) continue;
        if (!list.empty()) list += ',';
        list += family.demuxers;
    }
    return list;
}

MediaInput::MediaInput(OutsideFile file, MediaSizeLimits limits) : file_(std::move(file)), limits_(limits) {}

MediaInput::~MediaInput() {
    if (format_ != nullptr) avformat_close_input(&format_);
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int MediaInput::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto* self = static_cast<MediaInput*>(opaque);
    for (;;) {
        const ssize_t n = ::pread(self->file_.descriptor(), buffer, static_cast<std::size_t>(size),
                                  static_cast<off_t>(self->position_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AVERROR(errno);
        if (n == 0) return AVERROR_EOF;
        self->position_ += n;
        return static_cast<int>(n);
    }
}

std::int64_t MediaInput::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MediaInput*>(opaque);
    const auto size = static_cast<std::int64_t>(self->file_.size());
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->position_;
            break;
        case SEEK_END:
            offset += size;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self->position_ = offset;
    return offset;
}

std::unique_ptr<MediaInput> MediaInput::open(const std::filesystem::path& path,
                                             const MediaOpenOptions& options) {
    std::unique_ptr<MediaInput> input(
        new MediaInput(OutsideFile::open(path, options.maxBytes), options.limits));

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) throw std::bad_alloc();
    input->io_ = avio_alloc_context(buffer, kIoBufferSize, 0, input.get(), &MediaInput::readPacket, nullptr,
                                    &MediaInput::seek);
    if (input->io_ == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }

    const std::string whitelist = mediaFormatWhitelist(options.kinds);
    const AVInputFormat* detected = nullptr;
    const int probed = av_probe_input_buffer2(input->io_, &detected, "", nullptr, 0, kFormatProbeBytes);
    if (probed < 0 || detected == nullptr || !av_match_list(detected->name, whitelist.c_str(), ',')) {
        throw mediaError(MediaErrorCode::UnsupportedFormat,
                         "The file " + quoted(path) + " is not a movie, sound or image Zelvo can open.");
    }
    if (std::strcmp(detected->name, "wav") == 0) checkWavChunks(input->file_, path);

    AVFormatContext* format = avformat_alloc_context();
    if (format == nullptr) throw std::bad_alloc();
    format->pb = input->io_;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = &refuseNestedOpen;
    AVDictionary* dict = nullptr;
    av_dict_set(&dict, "protocol_whitelist", "file", 0);
    av_dict_set(&dict, "format_whitelist", whitelist.c_str(), 0);
    av_dict_set_int(&dict, "max_streams", kMaxStreams, 0);
    av_dict_set_int(&dict, "probesize", kStreamProbeBytes, 0);
    av_dict_set_int(&dict, "analyzeduration", kStreamProbeMicroseconds, 0);
    av_dict_set_int(&dict, "max_probe_packets", kMaxProbePackets, 0);
    const int opened = avformat_open_input(&format, "", detected, &dict);
    av_dict_free(&dict);
    if (opened < 0) throw damaged(path, ff::errorText(opened));  // avformat_open_input freed the context
    input->format_ = format;
    checkStreams(format, input->limits_, path);

    // Probing decodes a little of each stream: keep those decoders within the same size limits.
    std::vector<AVDictionary*> streamOptions(format->nb_streams, nullptr);
    for (AVDictionary*& d : streamOptions) av_dict_set_int(&d, "max_pixels", input->limits_.maxPixels, 0);
    const int found =
        avformat_find_stream_info(format, streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary*& d : streamOptions) av_dict_free(&d);
    if (found < 0) throw damaged(path, ff::errorText(found));
    checkStreams(format, input->limits_, path);
    if (options.wholeMediaData && std::strcmp(detected->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0 &&
        !isFragmentedMovie(input->file_))
        checkMediaDataIsThere(format, input->file_, path);
    return input;
}

ff::CodecContextPtr MediaInput::openDecoder(int streamIndex, int threadCount) const {
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format_->nb_streams)
        throw mediaError(MediaErrorCode::NoSuchTrack, "The file " + quoted(path()) + " has no such track.");
    const AVStream* stream = format_->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        throw mediaError(MediaErrorCode::UnsupportedFormat,
                         "The file " + quoted(path()) + " uses a format Zelvo cannot decode (" +
                             avcodec_get_name(stream->codecpar->codec_id) + ").");
    }
    ff::CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) throw std::bad_alloc();
    int rc = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (rc >= 0) {
        context->pkt_timebase = stream->time_base;
        context->max_pixels = limits_.maxPixels;
        context->thread_count = threadCount;
        if (context->codec_type == AVMEDIA_TYPE_VIDEO) decodeIntoMappedMemory(context.get());
        rc = avcodec_open2(context.get(), codec, nullptr);
    }
    if (rc < 0) {
        throw mediaError(MediaErrorCode::DecodeFailed,
                         "The file " + quoted(path()) + " could not be decoded (" + ff::errorText(rc) + ").");
    }
    return context;
}

bool MediaInput::sendNextPacket(AVCodecContext* codec, int streamIndex, AVPacket* scratch,
                                std::int64_t skipUnreferencedBefore) const {
    int badPackets = 0;
    for (;;) {
        if (av_read_frame(format_, scratch) < 0) {
            avcodec_send_packet(codec, nullptr);
            return false;
        }
        if (scratch->stream_index != streamIndex) {
            av_packet_unref(scratch);
            continue;
        }
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            const bool unused = skipUnreferencedBefore != AV_NOPTS_VALUE && scratch->pts != AV_NOPTS_VALUE &&
                                scratch->duration > 0 &&
                                scratch->pts + scratch->duration <= skipUnreferencedBefore;
            codec->skip_frame = unused ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        }
        const int sent = avcodec_send_packet(codec, scratch);
        av_packet_unref(scratch);
        if (sent == AVERROR_INVALIDDATA) {
            if (++badPackets > kMaxBadPackets)
                throw mediaError(MediaErrorCode::DecodeFailed,
                                 "The file " + quoted(path()) + " is damaged and could not be decoded.");
            continue;
        }
        if (sent < 0 && sent != AVERROR(EAGAIN)) throw decodeError(sent);
        return true;
    }
}

Error MediaInput::decodeError(int averror) const {
    return mediaError(MediaErrorCode::DecodeFailed, "The file " + quoted(path()) + " could not be decoded (" +
                                                        ff::errorText(averror) + ").");
}

}  // namespace zelvo
