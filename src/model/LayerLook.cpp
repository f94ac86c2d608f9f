#include "model/LayerLook.h"

#include "model/VideoLayer.h"

namespace zelvo {
namespace {

template <class Pick>
std::optional<LayerLook> firstLook(std::span<const VideoLayer> layers, Pick pick) {
    for (const VideoLayer& layer : layers)
        if (pick(layer)) return layer.captureLook();
    return std::nullopt;
}

}  // namespace

void LayerLook::applyTo(VideoLayer& layer) const { static_cast<LayerLook&>(layer) = *this; }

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
