#pragma once
// A projective warp of an image, which the image layer's affine transforms cannot express. Any thread.

#include "platform/image/Image.h"

#include <array>

namespace zelvo {

// Row-major 3 x 3 homography from source plane points to output plane points:
// (x, y) -> ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w), w = m6 x + m7 y + m8.
using Homography = std::array<double, 9>;

// Bilinear, over the bounds of the warped extent; empty when a corner falls behind the viewer.
Image perspectiveWarped(const Image& image, const Homography& m);

}  // namespace zelvo
