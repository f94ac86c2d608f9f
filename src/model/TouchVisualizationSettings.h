#pragma once
// The look of touch gestures in the editor and the export. Plain value.

#include "model/CodableColor.h"
#include "model/Coding.h"

namespace zelvo {

struct TouchVisualizationSettings {
    bool isVisible = true;
    CodableColor color{1, 1, 1, 1};
    double fillOpacity = 0.35;
    double size = 30;
    double strokeWidth = 2;
    bool showRipple = true;
    bool trailEnabled = true;
    double trailDuration = 0.35;
    double trailWidth = 10;
    double longPressGrowth = 0.7;

    bool operator==(const TouchVisualizationSettings&) const = default;
};

// Lenient: a missing or null key takes the default above.
void encode(Json& out, const TouchVisualizationSettings& value);
void decode(const Json& in, TouchVisualizationSettings& value);

}  // namespace zelvo
