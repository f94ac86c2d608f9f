#pragma once
// A layer's effect list on its fitted picture, in list order, as the editor previews it. Any thread.

#include "model/VideoEffect.h"
#include "platform/image/Image.h"

#include <vector>

namespace zelvo {

// `pointScale` turns the editor's point distances into frame pixels. Noise, film grain, scanlines
// and glitch are not drawn yet and leave the picture as it is.
Image applyLayerEffects(const std::vector<VideoEffect>& effects, const Image& picture, double pointScale);

}  // namespace zelvo
