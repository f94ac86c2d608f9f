#pragma once
// The look of a layer without the layer (placement, shape, colour, dressing and animations), as a
// style preset carries it. Plain value, usable on any thread.

#include <optional>
#include <span>
#include <vector>

#include "model/VideoLayer.h"

namespace zelvo {

struct LayerLook {
    Point position{0.5, 0.5};
    Size size{0.8, 0.8};
    double rotation = 0;
    double skewX = 0;
    double skewY = 0;
    Point anchorPoint{0.5, 0.5};
    double cornerRadius = 0;
    double padding = 0;
    double opacity = 1;
    MaskShape mask;
    ColorCorrection colorCorrection;
    std::vector<VideoEffect> effects;
    bool mirrorHorizontally = false;
    BeautyFilterSettings beautyFilter;
    ChromaKeySettings chromaKey;
    ShadowSettings shadow;
    BorderSettings border;
    LayerAnimation entranceAnimation;
    LayerAnimation exitAnimation;

    // Replaces the layer's look fields; identity, source, visibility, mute, resize mode, crop
    // reference and trims stay.
    void applyTo(VideoLayer& layer) const;
};

// The look of the first camera layer, and of the first other layer, in array order.
std::optional<LayerLook> captureCameraLook(std::span<const VideoLayer> layers);
std::optional<LayerLook> captureScreenLook(std::span<const VideoLayer> layers);
// Camera layers take the camera look and the others the screen look, where the preset has one.
void applyLooks(std::span<VideoLayer> layers, const std::optional<LayerLook>& cameraLook,
                const std::optional<LayerLook>& screenLook);

void encode(Json& out, const LayerLook& value);
void decode(const Json& in, LayerLook& value);

}  // namespace zelvo
