#pragma once
// The editor values one export reads, copied once when the export starts, so that edits made while
// it runs never reach the movie. Plain values.

#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/Timeline.h"
#include "model/VideoLayer.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct ExportSnapshot {
    double timelineDuration = 0;
    std::vector<Track> videoTracks;  // Screen and Camera tracks, in timeline order
    std::vector<Track> audioTracks;  // Music, Voice and System Audio tracks, in timeline order
    std::vector<VideoLayer> layers;
    BackgroundSettings background;
    double editorCanvasHeight = 1080;  // reference height for corner radii
    CloserSettings closerSettings;
    std::optional<std::string> backgroundMusicURL;
    double backgroundMusicVolume = 0.3;
    double backgroundMusicTrimStart = 0;
    double backgroundMusicTrimEnd = 0;  // 0 or less: the end of the file
};

}  // namespace zelvo
