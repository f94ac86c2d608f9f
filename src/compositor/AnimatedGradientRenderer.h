#pragma once
// Animated gradient backgrounds (aurora, flow, waves): one shading function of pixel position, colour
// stops, time and style, used for exported and Instant frames and, at preview size, for the live
// gradient views of the editor and the Instant setup. Stateless; any thread, several at once.

#include "model/BackgroundSettings.h"
#include "model/CodableColor.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"
#include "platform/media/PixelBuffer.h"

#include <array>
#include <vector>

namespace zelvo {

// Up to six stops (red, green, blue; alpha dropped), padded with the last; `count` meaningful ones.
struct GradientStops {
    std::array<std::array<float, 3>, 6> stops{};
    int count = 1;

    bool operator==(const GradientStops&) const = default;
};

// The first six colours, padded by repeating the last; (0.1, 0.1, 0.2) when there is none.
GradientStops packedColors(const std::vector<CodableColor>& colors);

// The frame of the gradient at `time` seconds over (0, 0, w, h), with w and h the size rounded to
// whole pixels (halves away from zero) and at least 2; every pixel opaque. The same inputs always
// give the same pixels.
Image renderAnimatedGradient(const GradientStops& stops, BackgroundSettings::AnimatedGradientStyle style,
                             double time, Size size);

// The same frame written straight into every pixel of `target` (its size is the frame's), for a
// compositor that builds the frame in place.
void renderAnimatedGradientInto(PixelBuffer& target, const GradientStops& stops,
                                BackgroundSettings::AnimatedGradientStyle style, double time);

// One frame of a live gradient view of `viewSize` pixels, `elapsed` seconds after the view was made.
// Drawn at a fraction of the view's resolution and scaled up: the views repaint 30 times a second on
// the main thread.
Image animatedGradientViewFrame(const std::vector<CodableColor>& colors,
                                BackgroundSettings::AnimatedGradientStyle style, double elapsed,
                                Size viewSize);

// The shading itself: the straight colour (red, green, blue, 0 to 1) at the point (x, y) of a w x h
// frame; pixel (i, j) has its centre at (i + 0.5, j + 0.5). Frames sample it on a coarser grid.
std::array<float, 3> animatedGradientColor(const GradientStops& stops,
                                           BackgroundSettings::AnimatedGradientStyle style, double time,
                                           double x, double y, double w, double h);

}  // namespace zelvo
