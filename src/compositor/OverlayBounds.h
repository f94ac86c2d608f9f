#pragma once
// The whole pixels of a frame that an overlay's drawing can reach, so that overlays allocate only
// that much. Any thread.

#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

// The pixels of (0, 0, frame) touched by the box from (minX, minY) to (maxX, maxY) grown by `reach`;
// empty when they do not meet. Values out of range (a huge size from a project file) are clamped
// before they become integers.
inline PixelRect overlayPixelBounds(double minX, double minY, double maxX, double maxY, double reach,
                                    Size frame) {
    const double w = std::clamp(std::floor(frame.width), 0.0, 1e9),
                 h = std::clamp(std::floor(frame.height), 0.0, 1e9);
    const auto within = [](double v, double hi) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, hi); };
    const int x0 = int(within(std::floor(minX - reach), w)), y0 = int(within(std::floor(minY - reach), h));
    const int x1 = int(within(std::ceil(maxX + reach), w)), y1 = int(within(std::ceil(maxY + reach), h));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace zelvo
