#include "model/LayerLook.h"

namespace zelvo {
namespace {

// Layers and looks share these field names.
template <class From, class To>
void copyLookFields(const From& from, To& to) {
    to.position = from.position;
    to.size = from.size;
    to.rotation = from.rotation;
    to.skewX = from.skewX;
    to.skewY = from.skewY;
    to.anchorPoint = from.anchorPoint;
    to.cornerRadius = from.cornerRadius;
    to.padding = from.padding;
    to.opacity = from.opacity;
    to.mask = from.mask;
    to.colorCorrection = from.colorCorrection;
    to.effects = from.effects;
    to.mirrorHorizontally = from.mirrorHorizontally;
    to.beautyFilter = from.beautyFilter;
    to.chromaKey = from.chromaKey;
    to.shadow = from.shadow;
    to.border = from.border;
    to.entranceAnimation = from.entranceAnimation;
    to.exitAnimation = from.exitAnimation;
}

constexpr auto kLookKeys = [](auto& io, auto& l) {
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

template <class Pick>
std::optional<LayerLook> firstLook(std::span<const VideoLayer> layers, Pick pick) {
    for (const VideoLayer& layer : layers)
        if (pick(layer)) return layer.captureLook();
    return std::nullopt;
}

}  // namespace

LayerLook VideoLayer::captureLook() const {
    LayerLook look;
    copyLookFields(*this, look);
    return look;
}

void LayerLook::applyTo(VideoLayer& layer) const { copyLookFields(*this, layer); }

std::optional<LayerLook> captureCameraLook(std::span<const VideoLayer> layers) {
    return firstLook(layers, [](const VideoLayer& l) { return l.isCameraLayer(); });
}

std::optional<LayerLook> captureScreenLook(std::span<const VideoLayer> layers) {
    return firstLook(layers, [](const VideoLayer& l) { return !l.isCameraLayer(); });
}

void applyLooks(std::span<VideoLayer> layers, const std::optional<LayerLook>& cameraLook,
                const std::optional<LayerLook>& screenLook) {
    for (VideoLayer& layer : layers) {
        const auto& look = layer.isCameraLayer() ? cameraLook : screenLook;
        if (look) look->applyTo(layer);
    }
}

void encode(Json& out, const LayerLook& l) { encodeRecord(out, l, kLookKeys); }
void decode(const Json& in, LayerLook& l) {
    l = LayerLook{};
    decodeRecord(in, l, DecoderKind::lenient, kLookKeys);
}

}  // namespace zelvo
