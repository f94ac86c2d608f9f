#pragma once
// Strokes drawn on the screen during a recording, replayed as glowing lines or, for the fun palette,
// as trails of coloured dots, each growing point by point and fading out after its last point.
// One drawing the export and the editor canvas share; stateless, any thread.

#include "model/DrawingStroke.h"
#include "platform/core/Geometry.h"
#include "platform/image/Color.h"
#include "platform/image/Image.h"

#include <span>
#include <vector>

namespace zelvo {

// The stroke's opacity at `time`, within 0 to 1; drawn only above 0.01.
double drawingStrokeOpacity(const DrawingStroke& stroke, double time);

struct DrawingDot {
    Point center;   // in the coordinates of the points given
    double radius;  // pixels
    Color color;    // opaque
};

// The dots of a fun-palette stroke through `points`: one at the first point, then one wherever the
// path length since the last dot reaches 1.2 times `dotRadius`; radii and colours in a fixed sequence.
std::vector<DrawingDot> funPaletteDots(std::span<const Point> points, double dotRadius);

// The strokes visible at `time`, their normalised points mapped into `screenArea` (frame pixels,
// top-left origin) of a frame of `frameSize`; widths are pixels at 1080 lines, scaled to the frame's
// height. Empty when nothing is to be drawn.
Image renderDrawing(std::span<const DrawingStroke> strokes, double time, const Rect& screenArea,
                    Size frameSize);

}  // namespace zelvo
