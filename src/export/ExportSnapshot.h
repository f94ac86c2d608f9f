#pragma once
// The editor values one export reads, copied once on the main thread when the export starts, so
// that edits made while it runs never reach the movie. Whoever holds the editor state fills it.
// Plain values: handed to the export's worker thread and only read there.

#include "model/AnimationSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "model/DrawingStroke.h"
#include "model/KeyboardOverlaySettings.h"
#include "model/LogoOverlay.h"
#include "model/ThumbnailSettings.h"
#include "model/Timeline.h"
#include "model/TouchGesture.h"
#include "model/TouchVisualizationSettings.h"
#include "model/TranscriptionSegment.h"
#include "model/VideoContentKind.h"
#include "model/VideoLayer.h"
#include "model/ViewKeyframe.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct ExportSnapshot {
    double timelineDuration = 0;
    std::vector<Track> videoTracks;  // Screen and Camera tracks, in timeline order
    std::vector<Track> audioTracks;  // Music, Voice and System Audio tracks, in timeline order
    std::vector<VideoLayer> layers;  // drawing order, bottom first
    BackgroundSettings background;
    double editorCanvasHeight = 1080;  // reference height for corner radii
    CloserSettings closerSettings;
    std::optional<std::string> bundledCloserURL;  // the application's own closing movie, when installed
    std::optional<std::string> backgroundMusicURL;
    double backgroundMusicVolume = 0.3;
    double backgroundMusicTrimStart = 0;
    double backgroundMusicTrimEnd = 0;  // 0 or less: the end of the file

    // The compositor's render model.
    bool showCaptions = false;
    std::vector<TranscriptionSegment> transcriptionSegments;
    std::optional<LogoOverlay> logoOverlay;
    std::vector<LogoVariantSet> logoSets;
    KeyboardOverlaySettings keyboardOverlaySettings;
    std::vector<ViewKeyframe> viewKeyframes;
    CursorSettings cursorSettings;
    AnimationSettings animationSettings;
    ThumbnailSettings thumbnailSettings;  // the opening slide
    TouchVisualizationSettings touchSettings;
    std::vector<KeyEvent> keyEvents;
    std::vector<CursorEvent> cursorEvents;  // sorted by time
    std::vector<DrawingStroke> drawingStrokes;
    std::vector<TouchGesture> touchGestures;

    // The preference "videoContentKind" (storedVideoContentKind() reads it).
    VideoContentKind contentKind = VideoContentKind::none;
};

// The content kind kept in the user's preferences; `none` when absent or unknown.
VideoContentKind storedVideoContentKind();

}  // namespace zelvo
