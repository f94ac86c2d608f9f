#pragma once
// The top level of "project.json": one snapshot of the editor's document state and the map from
// each media file's path at save time to its copy in the package. It keeps the document's settings
// in the file's own form (the timeline as an object, the sections an older file lacks as optional,
// the music as a plain path); one table in the .cpp pairs each with the document's field. Plain
// value, built by the save and read by the open.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/AnimationSettings.h"
#include "model/AudioPanelSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorSettings.h"
#include "model/ExportSettings.h"
#include "model/KeyboardOverlaySettings.h"
#include "model/LogoOverlay.h"
#include "model/ProjectDocument.h"
#include "model/ThumbnailSettings.h"
#include "model/Timeline.h"
#include "model/TouchVisualizationSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/VideoLayer.h"
#include "model/ViewKeyframe.h"

namespace zelvo {

// Stored path at save time -> "media/" + the copy's name.
using MediaMap = std::map<std::string, std::string>;

struct ProjectFile {
    // What the save writes; a file without "version" reads as 2.
    static constexpr std::int64_t currentVersion = 3;

    std::int64_t version = currentVersion;
    std::vector<VideoLayer> layers;
    std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>(0);
    BackgroundSettings background;
    CursorSettings cursorSettings;
    AnimationSettings animationSettings;
    AudioPanelSettings audioSettings;
    std::vector<TranscriptionSegment> transcriptionSegments;
    std::optional<LogoOverlay> logoOverlay;
    double backgroundMusicVolume = 0.3;
    MediaMap mediaFiles;
    std::optional<VideoResolution> exportResolution;
    std::optional<VideoResolution> originalRecordingResolution;
    std::vector<ViewKeyframe> viewKeyframes;
    std::optional<ThumbnailSettings> thumbnailSettings;
    std::optional<CloserSettings> closerSettings;
    std::optional<KeyboardOverlaySettings> keyboardOverlaySettings;
    std::optional<TouchVisualizationSettings> touchSettings;
    double backgroundMusicTrimStart = 0;
    double backgroundMusicTrimEnd = 0;
    bool showCaptions = true;
    std::optional<std::string> backgroundMusicPath;  // plain path, not a URL
};

// The file's record of a document, with the media copied into the package and the export size.
ProjectFile projectFileOf(const ProjectDocument& document, MediaMap mediaFiles,
                          std::optional<VideoResolution> exportResolution);
// The document a file describes. What an older file leaves out (the logo, the opening slide, the
// closer, the key overlay and the touch settings) keeps the value `base` holds. Locations are read as
// they stand; whoever opens the package re-links them.
ProjectDocument documentOf(const ProjectFile& file, ProjectDocument base = {});

// Lenient: a missing or null key takes its default; a malformed value fails the whole record.
void encode(Json& out, const ProjectFile& value);
void decode(const Json& in, ProjectFile& value);

// The text of "project.json": pretty, keys sorted.
std::string projectFileText(const ProjectFile& file);
ProjectFile projectFileFromText(std::string_view text);

}  // namespace zelvo
