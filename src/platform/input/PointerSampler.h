#pragma once
// Reads where the pointer is, which buttons are down and which cursor shows, on request (the
// recording samples it sixty times a second).
// Thread: one thread at a time (the main thread).

#include "platform/core/Geometry.h"
#include "platform/input/SystemCursor.h"

#include <memory>
#include <optional>
#include <string>

namespace zelvo {

enum PointerButton : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

struct PointerSample {
    Point location;   // points, global coordinates with the origin at the screen's top-left
    int buttons = 0;  // PointerButton bits held now
    SystemCursor cursor = SystemCursor::Arrow;
    std::string cursorName;  // the theme's name; empty when the cursor has none
    Point hotSpot;
    Size cursorSize;
    // Over one of this program's own windows (its bar, panels, previews): not the user's content.
    bool overOwnWindow = false;
};

class PointerSampler {
public:
    virtual ~PointerSampler() = default;
    // None when the display cannot be read.
    virtual std::optional<PointerSample> sample() = 0;
};

// On the X display `displayName` (empty: $DISPLAY); `scale` is the display's pixels per point.
// Throws an InputError when the display cannot be opened.
std::unique_ptr<PointerSampler> makePointerSamplerX11(std::string displayName = {}, double scale = 1);

}  // namespace zelvo
