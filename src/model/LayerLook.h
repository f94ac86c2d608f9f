#pragma once
// The look of a layer without the layer (placement, shape, colour, dressing and animations), as a
// style preset carries it and as every layer holds it. Plain value, usable on any thread.

#include <optional>
#include <span>
#include <vector>

#include "model/ChromaKeySettings.h"
#include "model/ColorCorrection.h"
#include "model/LayerAnimation.h"
#include "model/MaskShape.h"
#include "model/ShadowSettings.h"
#include "model/VideoEffect.h"

namespace zelvo {

struct VideoLayer;

struct LayerLook {
    Point position{0.5, 0.5};     // centre of the frame
    Size size{0.8, 0.8};          // before padding
    double rotation = 0;          // degrees about `anchorPoint`
    double skewX = 0;             // 1 is a turn of 30 degrees about the vertical axis
    double skewY = 0;             // 1 is a turn of -30 degrees about the horizontal axis
    Point anchorPoint{0.5, 0.5};  // fractions of the layer's own frame
    double cornerRadius = 0;      // fraction of half the shorter side
    double padding = 0;           // fraction of the frame on each side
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

    // Replaces the layer's look; identity, source, visibility, mute, resize mode, crop reference
    // and trims stay.
    void applyTo(VideoLayer& layer) const;
};

// The look's keys, shared by the layer's strict record and the preset's lenient one.
inline constexpr auto kLookKeys = [](auto& io, auto& l) {
    io("position", l.position);
    io("size", l.size);
    io("rotation", l.rotation);
    io("skewX", l.skewX);
    io("skewY", l.skewY);
    io("anchorPoint", l.anchorPoint);
    io("cornerRadius", l.cornerRadius);
    io("padding", l.padding);
    io("opacity", l.opacity);
    io("mask", l.mask);
    io("colorCorrection", l.colorCorrection);
    io("effects", l.effects);
    io("mirrorHorizontally", l.mirrorHorizontally);
    io("beautyFilter", l.beautyFilter);
    io("chromaKey", l.chromaKey);
    io("shadow", l.shadow);
    io("border", l.border);
    io("entranceAnimation", l.entranceAnimation);
    io("exitAnimation", l.exitAnimation);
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
