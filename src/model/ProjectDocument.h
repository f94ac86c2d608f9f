#pragma once
// One project as a value: its layers, its timeline and every setting that belongs to the project.
// The project file, the style preset, the undo step and the export are copies or slices of it.
// Plain values, usable on any thread.

#include <filesystem>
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
#include "model/ThumbnailSettings.h"
#include "model/Timeline.h"
#include "model/TouchVisualizationSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/VideoLayer.h"
#include "model/ViewKeyframe.h"

namespace zelvo {

// The brand look of a project: what a style preset carries and applies.
struct ProjectStyle {
    BackgroundSettings background;
    CursorSettings cursorSettings;
    AnimationSettings animationSettings;
    AudioPanelSettings audioSettings;
    std::optional<LogoOverlay> logoOverlay;
    std::vector<LogoVariantSet> logoSets;
    ThumbnailSettings thumbnailSettings;  // the opening slide
    CloserSettings closerSettings;
    KeyboardOverlaySettings keyboardOverlaySettings;

    // The slice of a value that holds more (a document, a preset).
    const ProjectStyle& style() const { return *this; }
    ProjectStyle& style() { return *this; }

    bool operator==(const ProjectStyle&) const = default;
};

struct ProjectDocument : ProjectStyle {
    std::vector<VideoLayer> layers;  // drawing order, bottom first
    TimelineContent timeline;
    TouchVisualizationSettings touchSettings;
    std::vector<TranscriptionSegment> transcriptionSegments;
    bool showCaptions = true;
    std::optional<std::filesystem::path> backgroundMusicURL;
    double backgroundMusicVolume = 0.3;
    double backgroundMusicTrimStart = 0;
    double backgroundMusicTrimEnd = 0;  // 0 or less: the end of the file
    std::vector<ViewKeyframe> viewKeyframes;
    std::optional<VideoResolution> originalRecordingResolution;
};

}  // namespace zelvo
