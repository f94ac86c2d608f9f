#pragma once
// The first layer of every frame: a colour, a static gradient, or a wallpaper or image covering the
// frame with its blur. Stateless; any thread.

#include "model/BackgroundSettings.h"
#include "platform/image/Image.h"

#include <optional>

namespace zelvo {

// Covers (0, 0, size). An animated gradient is drawn as the static gradient of its colours.
Image renderBackground(const BackgroundSettings& background, const std::optional<Image>& backgroundImage,
                       double backgroundBlur, Size size, double time);
// First colour at the top-left corner, last at the bottom-right.
Image renderGradient(const std::vector<CodableColor>& colors, Size size);
// Scaled uniformly to cover `size`, centred and cropped to (0, 0, size).
Image aspectFillImage(const Image& image, Size size);

}  // namespace zelvo
