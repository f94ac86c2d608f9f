#pragma once
// The camera shown as a round, mirrored, ringed bubble that follows the cursor over the recorded
// screen. The picture is drawn once for the export and the editor canvas (which places it itself);
// stateless, any thread.

#include "model/AnimationSettings.h"
#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "model/ShadowSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <optional>
#include <span>

namespace zelvo {

// The border the bubble carries: the camera layer's when it is switched on, else a white solid
// 2-pixel ring (pixels at 1080 lines).
BorderSettings cameraBubbleBorder(const BorderSettings* cameraLayerBorder);

// A circular ring in an n x n image at the origin, n = `diameter` truncated; empty when n < 1 or
// beyond what a raster can hold.
Image renderCircleBorder(double diameter, double borderWidth, const BorderSettings& border, double time);

// The camera frame aspect-filled into a `diameter` square, mirrored, cut to a circle and ringed with
// `border` (its width already in pixels), over (0, 0, diameter, diameter). Empty for an empty frame
// or a diameter below 1 or beyond what a raster can hold.
Image renderCameraBubblePicture(const Image& camera, double diameter, const BorderSettings& border,
                                double borderWidth, double time);

// The bubble's diameter in pixels for a frame `frameHeight` high.
double cameraBubbleDiameter(const CursorSettings& cursor, double frameHeight);

// Where the bubble's centre goes (frame pixels, top-left origin): beside the cursor smoothed over the
// window of `cursorStyle` (samples without a position left out), on the other side near the frame's
// edges, never closer than half its size plus 8 px to an edge; the
// lower-left corner of `screenArea` when the cursor has left the recorded area. None without an
// event at or before `time`, or when the cursor has left and the settings hide the bubble then.
std::optional<Point> cameraBubbleCenter(std::span<const CursorEvent> events, const CursorSettings& cursor,
                                        AnimationSettings::CursorAnimationStyle cursorStyle, double time,
                                        const Rect& screenArea, Size frameSize);

// The whole bubble placed in the frame: picture and position above, with `border` as
// cameraBubbleBorder gives it (its width is scaled to the frame's height here). Empty when no bubble
// is shown. The caller draws it only while the cursor is visible and a screen layer exists.
Image renderCameraCursorBubble(const Image& camera, std::span<const CursorEvent> events,
                               const CursorSettings& cursor,
                               AnimationSettings::CursorAnimationStyle cursorStyle,
                               const BorderSettings& border, double time, const Rect& screenArea,
                               Size frameSize);

}  // namespace zelvo
