#pragma once
// The first layer of every frame: a colour, a static or animated gradient, or a wallpaper or image
// covering the frame with its blur. Stateless; any thread.

#include "model/BackgroundSettings.h"
#include "platform/image/Image.h"

#include <optional>

namespace zelvo {

// Covers (0, 0, size). `time` (seconds of the composition) moves an animated gradient.
Image renderBackground(const BackgroundSettings& background, const std::optional<Image>& backgroundImage,
                       double backgroundBlur, Size size, double time);
// Whether the background differs from frame to frame (an animated gradient), so that it cannot be
// drawn once per render size and reused.
bool backgroundChangesOverTime(const BackgroundSettings& background);
// First colour at the top-left corner, last at the bottom-right.
Image renderGradient(const std::vector<CodableColor>& colors, Size size);
// Scaled uniformly to cover `size`, centred and cropped to (0, 0, size).
Image aspectFillImage(const Image& image, Size size);

}  // namespace zelvo
