#include "model/CanvasPreset.h"

#include <algorithm>
#include <charconv>

namespace zelvo {

std::optional<VideoResolution> CanvasPreset::effectiveSize(
    const std::optional<VideoResolution>& originalRecordingResolution) const {
    if (resolution) return resolution;
    if (!originalRecordingResolution) return std::nullopt;
    return fittedCanvasSize(*originalRecordingResolution);
}

bool CanvasPreset::isSelected(const VideoResolution& exportResolution,
                              const std::optional<VideoResolution>& originalRecordingResolution) const {
    const auto size = effectiveSize(originalRecordingResolution);
    return size && *size == exportResolution;
}

std::vector<CanvasPreset> canvasPresets(const std::optional<VideoResolution>& originalRecordingResolution) {
    std::vector<CanvasPreset> presets;
    if (originalRecordingResolution) presets.push_back({Uuid::random(), "Current", std::nullopt, ExportPreset::custom});
    presets.push_back({Uuid::random(), "16:9 HD", VideoResolution{1920, 1080}, ExportPreset::highQuality1080p});
    presets.push_back({Uuid::random(), "16:9 4K", VideoResolution{3840, 2160}, ExportPreset::highQuality4K});
    presets.push_back({Uuid::random(), "9:16", VideoResolution{1080, 1920}, ExportPreset::mobilePortrait9x16});
    presets.push_back({Uuid::random(), "1:1", VideoResolution{1080, 1080}, ExportPreset::mobileSquare1x1});
    presets.push_back({Uuid::random(), "4:5", VideoResolution{1080, 1350}, ExportPreset::mobilePortrait4x5});
    return presets;
}

std::int64_t fittedCanvasSide(std::int64_t side) {
    const std::int64_t clamped = std::clamp(side, kMinCanvasSide, kMaxCanvasSide);
    return clamped % 2 == 0 ? clamped : clamped + 1;
}

VideoResolution fittedCanvasSize(VideoResolution size) {
    return {fittedCanvasSide(size.width), fittedCanvasSide(size.height)};
}

std::optional<std::int64_t> parseCanvasSide(std::string_view text) {
    // from_chars takes a "-" but not a "+"; the digits after the sign are checked here.
    const std::string_view digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::string_view number = text[0] == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

std::optional<VideoResolution> customCanvasSize(std::string_view width, std::string_view height) {
    const auto w = parseCanvasSide(width);
    if (!w) return std::nullopt;
    const auto h = parseCanvasSide(height);
    if (!h) return std::nullopt;
    return VideoResolution{fittedCanvasSide(*w), fittedCanvasSide(*h)};
}

}  // namespace zelvo
