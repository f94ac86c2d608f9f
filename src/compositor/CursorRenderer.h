#pragma once
// The recorded cursor drawn from its cursor set, hidden while it rests, placed by its hotspot in the
// screen layers' area. One function the editor canvas can call at preview size; any thread.

#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "model/TouchVisualizationSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <span>

namespace zelvo {

// The cursor picture with its hotspot at the origin, for a frame `frameHeight` pixels high.
Image renderCursorPicture(const CursorVariant& variant, double frameHeight, double scale);

// What besides the cursor settings changes the drawn cursor.
struct CursorLook {
    double motionBlur = 0;             // strength; 0 or less: no blur
    TouchVisualizationSettings touch;  // the touch-style cursor's colours and sizes
};

// The cursor at `time` placed over `screenArea` (frame pixels, top-left origin), blurred along its
// motion when it moves fast, or drawn as a touch point in touch-cursor mode; empty when none, or
// when a symbol variant names a symbol that does not exist. Where the first event lands is logged
// once per event list.
Image renderCursor(std::span<const CursorEvent> events, const CursorSettings& settings, double time,
                   const Rect& screenArea, Size renderSize, const CursorLook& look = {});

// The cursor drawn as a touch point: a disc with a trail while the button is held and a ripple
// after a click. Never hidden as resting.
Image renderTouchCursor(std::span<const CursorEvent> events, const TouchVisualizationSettings& touch,
                        double time, const Rect& screenArea, Size renderSize);

// Speed between the events around `time`, 0 to 1 (1 at 1/0.3 captured areas a second or faster).
double cursorVelocity(std::span<const CursorEvent> events, double time);
// Direction of motion at `time` in the frame's pixel plane (0 along +x, turning towards +y down),
// measured on the positions mapped into `screenArea`.
double cursorDirection(std::span<const CursorEvent> events, double time, const Rect& screenArea);

// Whether a cursor resting since its last move is still shown at `time`.
bool cursorShownWhileResting(std::span<const CursorEvent> events, std::size_t index, double time,
                             double timeout);

}  // namespace zelvo
