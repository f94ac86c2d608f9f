#pragma once
// The camera's shape choices: the five standard buttons of the camera panel and the eleven of its
// More popover, each with the mask it sets and what it does to the layer's size and place. Plain
// constants; any thread.

#include "model/MaskShape.h"

#include <string_view>
#include <vector>

namespace zelvo {

// What a choice does to the layer's size before the anchor is re-pinned.
enum class CameraShapeSizing {
    keep,
    square,  // both sides the larger one
    wide,    // (l, 0.56 l), l the longer side
    tall,    // (0.5 l, l)
};

struct CameraShapeOption {
    std::string_view label;
    std::string_view icon;  // symbol by its design name
    MaskShape mask;
    CameraShapeSizing sizing = CameraShapeSizing::keep;
    bool needsNudge = false;  // moved toward its anchored side, as the shape is inscribed
    std::string_view eventShape;  // the "shape" property of "Camera Shape Changed"

    bool needsSquare() const { return sizing == CameraShapeSizing::square; }
    // Whether a layer with this mask and size shows this choice as its current one: same mask
    // (payload included), and for the wide and tall rectangles the matching proportion.
    bool isCurrent(const MaskShape& layerMask, double width, double height) const;
};

// "Square", "Wide", "Tall", "Circle", "Heptagon", in the row's order.
const std::vector<CameraShapeOption>& cameraStandardShapes();
// "Octagon" to "Pebble", in the popover's order.
const std::vector<CameraShapeOption>& cameraMoreShapes();

}  // namespace zelvo
