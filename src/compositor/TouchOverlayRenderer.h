#pragma once
// Touch gestures shown as finger discs with fading trails and ripples, over the recorded screen's
// area of a frame. One drawing the export and the editor canvas share; stateless, any thread.

#include "model/TouchGesture.h"
#include "model/TouchVisualizationSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"
#include "platform/media/PixelBuffer.h"

#include <span>
#include <vector>

namespace zelvo {

// A gesture stays on screen this long after its end while it fades out.
inline constexpr double kTouchFadeOut = 0.45;

// How one gesture looks at a time.
struct TouchGestureState {
    double local = 0;      // seconds into the gesture, at most its duration
    double progress = 0;   // 0 to 1 over the duration
    double afterEnd = 0;   // seconds since the end, 0 before it
    double opacity = 0;    // the colour's alpha with the fade-in and fade-out
    double discScale = 1;  // grow-in of taps, growth of long presses
    double trailWindow = 0;
};

// Whether the gesture is on screen at `time`: from its start to its end plus the fade-out.
bool isTouchGestureActive(const TouchGesture& gesture, double time);
TouchGestureState touchGestureState(const TouchGesture& gesture, const TouchVisualizationSettings& settings,
                                    double time);

// The gestures active at `time`, their normalised positions mapped into `screenArea` (frame pixels,
// top-left origin) of a frame of `frameSize`; sizes are pixels at 1080 lines, scaled to the frame's
// height. Empty when nothing is to be drawn.
Image renderTouchGestures(std::span<const TouchGesture> gestures, const TouchVisualizationSettings& settings,
                          double time, const Rect& screenArea, Size frameSize);
// The same drawn straight over `frame` (premultiplied BGRA whose pixel (0, 0) is the frame's),
// touching only the gestures' bounds.
void drawTouchGestures(std::span<const TouchGesture> gestures, const TouchVisualizationSettings& settings,
                       double time, const Rect& screenArea, Size frameSize, PixelBuffer& frame);

}  // namespace zelvo
