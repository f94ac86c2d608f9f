#include "compositor/ClosingClip.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <array>

namespace zelvo {

namespace {

constexpr double kLongestOverlap = 2.0;

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

constexpr std::array<std::uint32_t, 4> kRefusedCodecs{fourCC("rle "), fourCC("cvid"), fourCC("rpza"),
                                                      fourCC("smc ")};

}  // namespace

ClosingTiming closingTiming(const MediaTime& totalDuration, const MediaTime& closingDuration) {
    ClosingTiming timing;
    const MediaTime overlap =
        MediaTime::fromSeconds(std::min(totalDuration.seconds() * 0.5, kLongestOverlap));
    timing.overlap = max(MediaTime::zero(), min(overlap, closingDuration));
    timing.insertionTime = totalDuration - timing.overlap;
    timing.closingEnd = timing.insertionTime + closingDuration;
    return timing;
}

void placeClosingClip(TarnwickInstruction& instruction, std::int32_t track, const ClosingTiming& timing,
                      Size renderSize) {
    instruction.setTimeRange({MediaTime::zero(), timing.closingEnd});
    instruction.setCloserOverlay(track, timing.insertionTime.seconds(), renderSize);
    instruction.setFadeOutDuration(0);
}

std::optional<std::filesystem::path> closingSource(const CloserSettings& settings,
                                                   const std::optional<std::filesystem::path>& bundledURL) {
    if (!settings.isEnabled) return std::nullopt;
    if (settings.videoURL) return settings.videoURL;
    return bundledURL;
}

std::optional<AssetTrack> closingVideoTrack(const Asset& asset) {
    const std::vector<AssetTrack> videoTracks = asset.tracks(MediaType::Video);
    if (videoTracks.empty()) return std::nullopt;
    const AssetTrack& video = videoTracks.front();
    if (!isClosingCodecAccepted(video.formatCode)) {
        log("[ExportService] ⚠️ Closer video uses unsupported codec '", video.formatName(), "' — skipping");
        return std::nullopt;
    }
    return video;
}

bool isClosingCodecAccepted(std::optional<std::uint32_t> formatCode) {
    if (!formatCode) return true;
    return std::find(kRefusedCodecs.begin(), kRefusedCodecs.end(), *formatCode) == kRefusedCodecs.end();
}

}  // namespace zelvo
