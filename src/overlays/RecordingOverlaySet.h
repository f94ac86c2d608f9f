#pragma once
// The overlays of the running program, made once: the countdown, the camera bubble and the live
// drawing panel, handed to the application state and the recording coordinator, and the openers of
// the window picker and the region selector, which are made fresh for each use. Thread: main thread.

#include "overlays/CameraBubble.h"
#include "overlays/CountdownPanel.h"
#include "overlays/DrawingOverlay.h"
#include "overlays/RegionSelector.h"
#include "overlays/WindowPicker.h"

#include <functional>
#include <memory>
#include <vector>

namespace zelvo::overlays {

struct RecordingOverlayOptions {
    DrawingOverlayOptions drawing;
    // The desktop's window stack for each picker; the X display's when empty.
    std::function<std::unique_ptr<WindowStack>()> windowStack;
    RegionSelectorOptions regionSelector;
};

class RecordingOverlaySet {
public:
    explicit RecordingOverlaySet(UserDefaults& defaults, RecordingOverlayOptions options = {});

    CountdownPanel& countdown() { return countdown_; }
    CameraBubble& cameraBubble() { return cameraBubble_; }
    DrawingOverlay& drawing() { return drawing_; }

    // A new picker over `windows`, or a new selector; each answers once, after it has closed.
    void showWindowPicker(std::vector<WindowInfo> windows, WindowPickerOverlay::Completion done);
    void showRegionSelector(RegionSelectorOverlay::Completion done);

    // Takes every panel away (at quit).
    void hideAll();

private:
    UserDefaults& defaults_;
    RecordingOverlayOptions options_;
    CountdownPanel countdown_;
    CameraBubble cameraBubble_;
    DrawingOverlay drawing_;
};

}  // namespace zelvo::overlays
