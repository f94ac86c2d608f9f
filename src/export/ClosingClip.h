#pragma once
// When the closing clip starts over the end of the export and where the export then ends.

#include "model/CloserSettings.h"
#include "platform/core/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zelvo {

struct ClosingTiming {
    MediaTime overlap;
    MediaTime insertionTime;
    MediaTime closingEnd;
};

// The clip overlaps the last half of the export, at most 2 s and never more than its own length, so
// the export never ends before its own content.
ClosingTiming closingTiming(const MediaTime& totalDuration, const MediaTime& closingDuration);

// The closing movie: the custom one when chosen (a missing custom file does not fall back), else the
// application's own; none when the closing clip is off.
std::optional<std::filesystem::path> closingSource(const CloserSettings& settings,
                                                   const std::optional<std::filesystem::path>& bundledURL);

// False for the old QuickTime codecs (Animation, Cinepak, Video, Graphics) the closing clip leaves out.
bool isClosingCodecAccepted(std::optional<std::uint32_t> formatCode);

}  // namespace zelvo
