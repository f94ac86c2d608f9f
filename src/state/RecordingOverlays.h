#pragma once
// The on-screen panels of a recording that the application state drives: the countdown number, the
// frame around the recorded area and the live-drawing layer. The overlays subsystem provides the
// real ones; the drawing layer is the recording's (recording/RecordingOverlays.h). Thread: main thread.

#include <vector>

#include "platform/core/Geometry.h"
#include "recording/RecordingOverlays.h"

namespace zelvo {

class CountdownOverlay {
public:
    virtual ~CountdownOverlay() = default;
    // Builds the panel when there is none, shows `seconds` with its animation started afresh and
    // brings the panel to the front.
    virtual void show(int seconds) = 0;
    // Drops the panel; harmless when nothing is shown.
    virtual void hide() = 0;
};

class RegionHighlightOverlay {
public:
    virtual ~RegionHighlightOverlay() = default;
    // Frames `area` (global top-left desktop coordinates); both are harmless when repeated.
    virtual void show(Rect area) = 0;
    virtual void hide() = 0;
};

}  // namespace zelvo
