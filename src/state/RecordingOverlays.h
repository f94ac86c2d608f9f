#pragma once
// The on-screen panels of a recording that the application state drives: the countdown number, the
// frame around the recorded area and the live-drawing layer. The overlays subsystem provides the
// real ones. Thread: main thread.

#include <vector>

#include "model/DrawingStroke.h"
#include "platform/core/Geometry.h"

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

class DrawingOverlayWindow {
public:
    virtual ~DrawingOverlayWindow() = default;
    // The strokes finished during the recording, in drawing order; the list is left empty and the
    // stroke in progress is dropped.
    virtual std::vector<DrawingStroke> takeStrokes() = 0;
    // Removes the panel, its timer and its key monitor.
    virtual void hide() = 0;
};

}  // namespace zelvo
