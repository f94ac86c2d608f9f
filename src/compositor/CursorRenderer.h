#pragma once
// The recorded cursor drawn from its cursor set, hidden while it rests, placed by its hotspot in the
// screen layers' area. One function the editor canvas can call at preview size; any thread.

#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "model/TouchVisualizationSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <optional>
#include <span>

namespace zelvo {

// The cursor picture with its hotspot at the origin, for a frame `frameHeight` pixels high.
Image renderCursorPicture(const CursorVariant& variant, double frameHeight, double scale);

// What besides the cursor settings changes the drawn cursor.
struct CursorLook {
    double motionBlur = 0;             // strength; 0 or less: no blur
    TouchVisualizationSettings touch;  // the touch-style cursor's colours and sizes
    // The editor's preview draws the click effect under the cursor, its sizes in points of the
    // canvas at this many pixels a point; none: no click effect (the export draws none).
    std::optional<double> clickEffectPointScale{};
};

// How long a click's effect lasts, in seconds of the timeline.
inline constexpr double kClickEffectDuration = 0.4;

// The click effect named `settings.clickEffect` ("Spotlight", "Ripple", "Arrow Flash", "Dot") for the
// last click within 0.4 s at or before `time`, centred on `at` (frame pixels); empty for "None", an
// unknown name or no such click. Sizes are for a 1080-pixel-high frame at cursor scale 1.
Image renderClickEffect(std::span<const CursorEvent> events, const CursorSettings& settings, double time,
                        Point at, Size renderSize, double pointScale);
// The frame pixels the same effect can reach; none when it draws nothing.
std::optional<Rect> clickEffectBounds(std::span<const CursorEvent> events, const CursorSettings& settings,
                                      double time, Point at, Size renderSize, double pointScale);
// Where the cursor of `time` stands over `screenArea`, when one is drawn (not in touch mode).
std::optional<Point> cursorPoint(std::span<const CursorEvent> events, const CursorSettings& settings, double time,
                                 const Rect& screenArea);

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
