#pragma once
// The closing clip: which movie, when it starts over the end of the project and where the frames
// then end. The render model's builder places it, for the export and the editor's canvas alike.
// Any thread: pure functions (closingVideoTrack reads the asset it is given).

#include "compositor/TarnwickInstruction.h"
#include "model/CloserSettings.h"
#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"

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

// The clip on `track` over the frame from its insertion time; the model then runs to its end, and
// the clip takes the place of the fade to black.
void placeClosingClip(TarnwickInstruction& instruction, std::int32_t track, const ClosingTiming& timing,
                      Size renderSize);

// The closing movie: the custom one when chosen (a missing custom file does not fall back), else the
// application's own; none when the closing clip is off.
std::optional<std::filesystem::path> closingSource(const CloserSettings& settings,
                                                   const std::optional<std::filesystem::path>& bundledURL);

// The closing movie's picture track: its first video track, none without one or when its codec is
// refused (logged).
std::optional<AssetTrack> closingVideoTrack(const Asset& asset);

// False for the old QuickTime codecs (Animation, Cinepak, Video, Graphics) the closing clip leaves out.
bool isClosingCodecAccepted(std::optional<std::uint32_t> formatCode);

}  // namespace zelvo
