#pragma once
// The recorded cursor drawn from its cursor set, hidden while it rests, placed by its hotspot in the
// screen layers' area. One function the editor canvas can call at preview size; any thread.

#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <span>

namespace zelvo {

// The cursor picture with its hotspot at the origin, for a frame `frameHeight` pixels high.
Image renderCursorPicture(const CursorVariant& variant, double frameHeight, double scale);

// The cursor at `time` placed over `screenArea` (frame pixels, top-left origin); empty when none.
Image renderCursor(std::span<const CursorEvent> events, const CursorSettings& settings, double time,
                   const Rect& screenArea, Size renderSize);

// Whether a cursor resting since its last move is still shown at `time`.
bool cursorShownWhileResting(std::span<const CursorEvent> events, std::size_t index, double time,
                             double timeout);

}  // namespace zelvo
