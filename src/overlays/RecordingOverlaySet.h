#pragma once
// The long-lived overlays of the running program, made once: the countdown, the camera bubble and
// the live drawing panel, handed to the application state and the recording coordinator. The window
// picker and the region selector are made fresh for each use. Thread: main thread.

#include "overlays/CameraBubble.h"
#include "overlays/CountdownPanel.h"
#include "overlays/DrawingOverlay.h"

namespace zelvo::overlays {

class RecordingOverlaySet {
public:
    RecordingOverlaySet(UserDefaults& defaults, DrawingOverlayOptions drawing = {});

    CountdownPanel& countdown() { return countdown_; }
    CameraBubble& cameraBubble() { return cameraBubble_; }
    DrawingOverlay& drawing() { return drawing_; }
    // Takes every panel away (at quit).
    void hideAll();

private:
    CountdownPanel countdown_;
    CameraBubble cameraBubble_;
    DrawingOverlay drawing_;
};

}  // namespace zelvo::overlays
