#include "model/ExportSettings.h"

#include <array>

namespace zelvo {
namespace {

constexpr EnumCase<ExportPreset> kPresets[] = {
    {ExportPreset::highQuality4K, "4K — 3840×2160"},
    {ExportPreset::highQuality1080p, "1080p — 1920×1080"},
    {ExportPreset::highQuality720p, "720p — 1280×720"},
    {ExportPreset::highQualityProRes, "ProRes — Master Quality"},
    {ExportPreset::mobilePortrait9x16, "Mobile Portrait — 9:16"},
    {ExportPreset::mobileSquare1x1, "Square — 1:1"},
    {ExportPreset::mobilePortrait4x5, "Portrait 4:5"},
    {ExportPreset::mobileStory, "Story — 1080×1920"},
    {ExportPreset::twitterLandscape, "Twitter/X Landscape"},
    {ExportPreset::linkedInLandscape, "LinkedIn Landscape"},
    {ExportPreset::youTubeShorts, "YouTube Shorts — 9:16"},
    {ExportPreset::tiktok, "TikTok — 1080×1920"},
    {ExportPreset::custom, "Custom"},
};

constexpr EnumCase<VideoFormat> kFormats[] = {
    {VideoFormat::mp4, "MP4"},
    {VideoFormat::mov, "MOV"},
    {VideoFormat::m4v, "M4V"},
    {VideoFormat::gif, "GIF (Animated)"},
};

constexpr EnumCase<VideoBitrate> kBitrateNames[] = {
    {VideoBitrate::low, "Low (5 Mbps)"},        {VideoBitrate::medium, "Medium (12 Mbps)"},
    {VideoBitrate::high, "High (25 Mbps)"},     {VideoBitrate::veryHigh, "Very High (50 Mbps)"},
    {VideoBitrate::proRes422, "ProRes 422 LT"}, {VideoBitrate::proRes422HQ, "ProRes 422 HQ"},
    {VideoBitrate::proRes4444, "ProRes 4444"},
};

struct BitrateRow {
    VideoBitrate bitrate;
    std::int64_t averageBitRate;
    bool proRes;
};

constexpr std::array<BitrateRow, 7> kBitrates{{
    {VideoBitrate::low, 5000000, false},
    {VideoBitrate::medium, 12000000, false},
    {VideoBitrate::high, 25000000, false},
    {VideoBitrate::veryHigh, 50000000, false},
    {VideoBitrate::proRes422, 147000000, true},
    {VideoBitrate::proRes422HQ, 220000000, true},
    {VideoBitrate::proRes4444, 330000000, true},
}};

constexpr EnumCase<AudioCodec> kCodecs[] = {
    {AudioCodec::aac, "AAC"},
    {AudioCodec::alac, "ALAC (Lossless)"},
    {AudioCodec::linearPCM, "Linear PCM"},
};

constexpr EnumCase<ExportDestination> kDestinations[] = {
    {ExportDestination::file, "File"},
    {ExportDestination::clipboard, "Clipboard"},
};

constexpr EnumCase<CompressionQuality> kQualities[] = {
    {CompressionQuality::studio, "Studio"},
    {CompressionQuality::socialMedia, "Social Media"},
    {CompressionQuality::web, "Web"},
};

constexpr auto kResolutionKeys = [](auto& io, auto& r) {
    io("width", r.width);
    io("height", r.height);
};

constexpr auto kDuckingKeys = [](auto& io, auto& d) {
    io("isEnabled", d.isEnabled);
    io("duckingLevel", d.duckingLevel);
    io("attackTime", d.attackTime);
    io("releaseTime", d.releaseTime);
    io("threshold", d.threshold);
    io("lookAhead", d.lookAhead);
};

constexpr auto kExportKeys = [](auto& io, auto& e) {
    io("preset", e.preset);
    io("format", e.format);
    io("resolution", e.resolution);
    io("frameRate", e.frameRate);
    io("videoBitrate", e.videoBitrate);
    io("audioCodec", e.audioCodec);
    io("audioBitrate", e.audioBitrate);
    io.url("outputURL", e.outputURL, UrlText::any);
    io("includeAlpha", e.includeAlpha);
    io("hdrEnabled", e.hdrEnabled);
    io("audioNormalize", e.audioNormalize);
    io("ducking", e.ducking);
};

}  // namespace

const EnumTable<ExportPreset>& enumTable(ExportPreset) {
    static constexpr EnumTable<ExportPreset> table{"ExportPreset", kPresets};
    return table;
}
const EnumTable<VideoFormat>& enumTable(VideoFormat) {
    static constexpr EnumTable<VideoFormat> table{"VideoFormat", kFormats};
    return table;
}
const EnumTable<VideoBitrate>& enumTable(VideoBitrate) {
    static constexpr EnumTable<VideoBitrate> table{"VideoBitrate", kBitrateNames};
    return table;
}
const EnumTable<AudioCodec>& enumTable(AudioCodec) {
    static constexpr EnumTable<AudioCodec> table{"AudioCodec", kCodecs};
    return table;
}
const EnumTable<ExportDestination>& enumTable(ExportDestination) {
    static constexpr EnumTable<ExportDestination> table{"ExportDestination", kDestinations};
    return table;
}
const EnumTable<CompressionQuality>& enumTable(CompressionQuality) {
    static constexpr EnumTable<CompressionQuality> table{"CompressionQuality", kQualities};
    return table;
}

std::int64_t averageBitRate(VideoBitrate bitrate) {
    return kBitrates[static_cast<std::size_t>(bitrate)].averageBitRate;
}

bool isProRes(VideoBitrate bitrate) { return kBitrates[static_cast<std::size_t>(bitrate)].proRes; }

void encode(Json& out, const VideoResolution& r) { encodeRecord(out, r, kResolutionKeys); }
void decode(const Json& in, VideoResolution& r) { decodeRecord(in, r, DecoderKind::strict, kResolutionKeys); }
void encode(Json& out, const AudioDuckingSettings& d) { encodeRecord(out, d, kDuckingKeys); }
void decode(const Json& in, AudioDuckingSettings& d) {
    decodeRecord(in, d, DecoderKind::strict, kDuckingKeys);
}
void encode(Json& out, const ExportSettings& e) { encodeRecord(out, e, kExportKeys); }
void decode(const Json& in, ExportSettings& e) { decodeRecord(in, e, DecoderKind::strict, kExportKeys); }

}  // namespace zelvo
