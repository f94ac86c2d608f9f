#pragma once
// A layer's shape as a mask over its box, and its outline as a border. Boxes start at (0, 0), top-left
// origin, y down; the figures stand the way the editor shows them (a triangle's apex at the top).
// Stateless; any thread.

#include "model/MaskShape.h"
#include "model/ShadowSettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <QPainterPath>
#include <optional>

namespace zelvo {

struct MaskInputs {
    double cornerRadius = 0;  // fraction of half the shorter side
    bool isScreen = false;
    double contentCornerRadius = 0;  // points of the editor canvas
    double canvasRenderHeight = 1080;
    double cornerRadiusReferenceHeight = 1080;  // 0 or less: 1080
};

// White inside the shape, clear outside (its alpha and luminance agree), over
// (0, 0, ceil(w), ceil(h)). None when the layer is not to be cut: a plain rectangle without corner
// radius, a squiggle or image shape, or a box below one pixel.
std::optional<Image> createMask(const MaskShape& shape, Size size, const MaskInputs& inputs);

// The outline stroked inside (0, 0, floor(w), floor(h)); none for a box below one pixel.
std::optional<Image> renderBorder(const MaskShape& shape, Size size, double borderWidth,
                                  const BorderSettings& border, double cornerRadius, double time);

// The filled figure of the mask in a box of `w` x `h` pixels.
QPainterPath maskShapePath(const MaskShape& shape, double w, double h, double radius);
// The outline the border strokes around `rect` (inside a box of `size`).
QPainterPath borderShapePath(const MaskShape& shape, const Rect& rect, Size size, double cornerRadius);
// Corners of one cubic each, control points 0.45 r from the corner along the edges.
QPainterPath continuousRoundedRectPath(const Rect& rect, double radius);
// Vertex 0 straight below the centre, then every pi / n (a star stands on one tip).
void addStar(QPainterPath& path, const Rect& rect, int points, double innerRatio);
void addRegularPolygon(QPainterPath& path, const Rect& rect, int sides);

}  // namespace zelvo
