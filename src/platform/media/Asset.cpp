#include "platform/media/Asset.h"

#include "platform/core/MediaTimeAV.h"
#include "platform/media/MediaInput.h"

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <set>

namespace zelvo {

namespace {

struct CodecCode {
    AVCodecID codec;
    std::uint32_t code;
};

constexpr std::uint32_t fourCC(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// Codes for containers whose tags are not four-character codes (WAV, MP3, ADTS, image pipes).
constexpr CodecCode kCodecCodes[] = {
    {AV_CODEC_ID_H264, fourCC("avc1")},      {AV_CODEC_ID_HEVC, fourCC("hvc1")},
    {AV_CODEC_ID_PRORES, fourCC("apcn")},    {AV_CODEC_ID_AAC, fourCC("aac ")},
    {AV_CODEC_ID_MP3, fourCC(".mp3")},       {AV_CODEC_ID_MJPEG, fourCC("jpeg")},
    {AV_CODEC_ID_PNG, fourCC("png ")},       {AV_CODEC_ID_GIF, fourCC("gif ")},
    {AV_CODEC_ID_PCM_S16LE, fourCC("lpcm")}, {AV_CODEC_ID_PCM_S24LE, fourCC("lpcm")},
    {AV_CODEC_ID_PCM_S32LE, fourCC("lpcm")}, {AV_CODEC_ID_PCM_F32LE, fourCC("lpcm")},
    {AV_CODEC_ID_PCM_U8, fourCC("lpcm")},    {AV_CODEC_ID_PCM_S16BE, fourCC("lpcm")},
};

bool printable(std::uint32_t code) {
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned c = (code >> shift) & 0xff;
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

std::optional<std::uint32_t> formatCodeOf(const AVCodecParameters* par) {
    // libavformat keeps the sample entry's tag with its first character in the lowest byte.
    const std::uint32_t tag = par->codec_tag;
    const std::uint32_t swapped = (tag & 0xff) << 24 | (tag & 0xff00) << 8 | (tag >> 8 & 0xff00) | tag >> 24;
    if (tag != 0 && printable(swapped)) return swapped;
    for (const CodecCode& entry : kCodecCodes)
        if (entry.codec == par->codec_id) return entry.code;
    return std::nullopt;
}

AffineTransform transformOf(const AVStream* stream, double width, double height) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix == nullptr) return {};
    AffineTransform t{
        matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0, matrix[4] / 65536.0, 0, 0};
    // Snap the quarter turns that cameras and phones write, so 90 degrees is exactly 90.
    for (double* v : {&t.a, &t.b, &t.c, &t.d}) {
        const double r = std::round(*v);
        if (std::abs(*v - r) < 1e-4) *v = r;
    }
    const Rect turned = t.apply(Rect{0, 0, width, height});
    t.tx = -turned.minX();
    t.ty = -turned.minY();
    return t;
}

MediaTime streamTime(std::int64_t value, AVRational timeBase) {
    if (timeBase.num == 1 && timeBase.den > 0) return {value, timeBase.den};
    return fromAVTimestamp(value, timeBase);
}

}  // namespace

std::string AssetTrack::formatName() const {
    if (!formatCode) return {};
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>((*formatCode >> shift) & 0xff);
    return name;
}

int AssetTrack::rotationDegrees() const {
    const double degrees = std::atan2(preferredTransform.b, preferredTransform.a) * 180 / M_PI;
    const int rounded = static_cast<int>(std::lround(degrees / 90)) * 90;
    return ((rounded % 360) + 360) % 360;
}

std::vector<AssetTrack> Asset::tracks(MediaType type) const {
    std::vector<AssetTrack> result;
    std::copy_if(tracks_.begin(), tracks_.end(), std::back_inserter(result),
                 [type](const AssetTrack& t) { return t.mediaType == type; });
    return result;
}

const AssetTrack* Asset::track(std::int32_t trackID) const {
    for (const AssetTrack& t : tracks_)
        if (t.trackID == trackID) return &t;
    return nullptr;
}

std::shared_ptr<const Asset> Asset::open(const std::filesystem::path& path) { return open(path, false); }

std::shared_ptr<const Asset> Asset::openChosen(const std::filesystem::path& path) { return open(path, true); }

std::shared_ptr<const Asset> Asset::open(const std::filesystem::path& path, bool wholeMediaData) {
    MediaOpenOptions options;
    options.wholeMediaData = wholeMediaData;
    const auto input = MediaInput::open(path, options);
    const AVFormatContext* format = input->format();
    std::shared_ptr<Asset> asset(new Asset());
    asset->path_ = path;

    std::set<std::int32_t> usedIDs;
    MediaTime longest = MediaTime::zero();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        AssetTrack track;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            track.mediaType = MediaType::Video;
            track.naturalSize = {static_cast<double>(par->width), static_cast<double>(par->height)};
            track.preferredTransform = transformOf(stream, par->width, par->height);
            AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.nominalFrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            track.mediaType = MediaType::Audio;
            track.sampleRate = par->sample_rate;
            track.channelCount = par->ch_layout.nb_channels;
        } else {
            continue;
        }
        track.streamIndex = static_cast<int>(i);
        track.trackID =
            stream->id > 0 && !usedIDs.count(stream->id) ? stream->id : static_cast<std::int32_t>(i) + 1;
        while (usedIDs.count(track.trackID)) ++track.trackID;
        usedIDs.insert(track.trackID);
        track.formatCode = formatCodeOf(par);

        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        MediaTime duration;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            duration = streamTime(stream->duration, stream->time_base);
        } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
            duration = MediaTime(format->duration, AV_TIME_BASE)
                           .convertedTo(stream->time_base.num == 1 ? stream->time_base.den : 600);
        } else {
            duration = MediaTime(0, stream->time_base.num == 1 ? stream->time_base.den : 600);
        }
        track.timeRange = {streamTime(start, stream->time_base), duration};
        if (track.timeRange.end() > longest) longest = track.timeRange.end();
        asset->tracks_.push_back(track);
    }
    asset->duration_ = longest;
    return asset;
}

}  // namespace zelvo
