#pragma once
// The canvas sizes the layouts panel offers, and the rules of a size the user types. The canvas
// takes its size from the export resolution. Plain values, built anew on every read; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ExportSettings.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct CanvasPreset {
    Uuid id = Uuid::random();  // fresh on every build of the list
    std::string label;         // also the "preset" property of "Canvas Size Changed"
    std::optional<VideoResolution> resolution;  // absent for "Current"
    ExportPreset preset = ExportPreset::custom;

    // The size the entry sets: its resolution, or for "Current" the recorded size fitted like a
    // typed one (clamped and even, as the encoder needs); absent for "Current" without a recorded size.
    std::optional<VideoResolution> effectiveSize(const std::optional<VideoResolution>& originalRecordingResolution) const;
    // Shows the checkmark: the export resolution equals the effective size.
    bool isSelected(const VideoResolution& exportResolution,
                    const std::optional<VideoResolution>& originalRecordingResolution) const;
};

// "Current" (only with a recorded size), "16:9 HD", "16:9 4K", "9:16", "1:1", "4:5".
std::vector<CanvasPreset> canvasPresets(const std::optional<VideoResolution>& originalRecordingResolution);

inline constexpr std::int64_t kMinCanvasSide = 320;
inline constexpr std::int64_t kMaxCanvasSide = 7680;

// A side clamped into 320 to 7680, then made even by adding 1 to an odd value.
std::int64_t fittedCanvasSide(std::int64_t side);
// A size with both sides fitted.
VideoResolution fittedCanvasSize(VideoResolution size);
// A size field's text as a whole decimal number: an optional "+" or "-", then digits and nothing
// else (no spaces, no point); absent when empty, malformed or beyond 64 bits.
std::optional<std::int64_t> parseCanvasSide(std::string_view text);
// Both fields read and fitted; absent when either is rejected.
std::optional<VideoResolution> customCanvasSize(std::string_view width, std::string_view height);

}  // namespace zelvo
