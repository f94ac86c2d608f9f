#pragma once
// The sound a transcription hears: the first voice track's file, else the movie of the first layer
// that has one. Thread: any.

#include <filesystem>
#include <optional>
#include <vector>

#include "model/Timeline.h"
#include "model/VideoLayer.h"

namespace zelvo {

// The first voice track among the tracks, if any.
const Track* firstVoiceTrack(const std::vector<Track>& tracks);

std::optional<std::filesystem::path> transcriptionSource(const std::vector<Track>& tracks,
                                                         const std::vector<VideoLayer>& layers);

}  // namespace zelvo
