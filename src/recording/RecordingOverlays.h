#pragma once
// The on-screen panels a recording itself drives: the live-drawing layer, whose strokes also feed an
// Instant take's movie, and the floating camera bubble. The overlays subsystem provides the real
// ones. Thread: main thread.

#include <functional>
#include <memory>
#include <vector>

#include "model/DrawingStroke.h"

namespace zelvo {

class CameraService;

class DrawingOverlayWindow {
public:
    // The list is shared and never changes once handed over; a refresh that changed nothing hands
    // over the same list again.
    using StrokesObserver = std::function<void(const std::shared_ptr<const std::vector<DrawingStroke>>&)>;

    virtual ~DrawingOverlayWindow() = default;
    // The strokes finished during the recording, in drawing order; the list is left empty and the
    // stroke in progress is dropped.
    virtual std::vector<DrawingStroke> takeStrokes() = 0;
    // Removes the panel, its timer and its key monitor.
    virtual void hide() = 0;
    // Called on each refresh of the panel with the strokes still to be seen (the finished ones not
    // yet faded out, then the one in progress); none stops it.
    virtual void setOnStrokesChanged(StrokesObserver observer) { (void)observer; }
};

class CameraFloatingWindow {
public:
    virtual ~CameraFloatingWindow() = default;
    // Shows the bubble previewing the camera the service is recording (or brings it to the front).
    virtual void show(CameraService& camera) = 0;
    virtual void hide() = 0;
};

}  // namespace zelvo
