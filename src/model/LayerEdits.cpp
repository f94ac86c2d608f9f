#include "model/LayerEdits.h"

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

std::optional<double> following(double edited, double other, double value) {
    if (!(edited > 0) || !(other > 0) || !std::isfinite(edited) || !std::isfinite(other)) return std::nullopt;
    const double result = value * other / edited;
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

std::optional<double> sideInRange(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return std::clamp(value, kLayerSideMinimum, kLayerSideMaximum);
}

// The edited side within the rows' range; under the lock the other follows where it can.
bool setSide(double& edited, double& other, double value, bool lockAspectRatio) {
    const auto side = sideInRange(value);
    if (!side) return false;
    if (lockAspectRatio)
        if (const auto follower = following(edited, other, *side)) other = *follower;
    edited = *side;
    return true;
}

VideoEffect* effectWithID(VideoLayer& layer, const Uuid& id) {
    const auto it = std::find_if(layer.effects.begin(), layer.effects.end(), [&](const VideoEffect& e) { return e.id == id; });
    return it == layer.effects.end() ? nullptr : &*it;
}

}  // namespace

std::optional<double> heightKeepingRatio(Size size, double width) {
    return following(size.width, size.height, width);
}

std::optional<double> widthKeepingRatio(Size size, double height) {
    return following(size.height, size.width, height);
}

bool setLayerWidth(VideoLayer& layer, double value, bool lockAspectRatio) {
    return setSide(layer.size.width, layer.size.height, value, lockAspectRatio);
}

bool setLayerHeight(VideoLayer& layer, double value, bool lockAspectRatio) {
    return setSide(layer.size.height, layer.size.width, value, lockAspectRatio);
}

LayerResizeMode shownResizeMode(const VideoLayer& layer) {
    return layer.cropReferenceSize ? LayerResizeMode::crop : LayerResizeMode::resize;
}

std::string_view resizeModeCaption(const VideoLayer& layer) {
    return shownResizeMode(layer) == LayerResizeMode::crop ? "Handles crop the edges; video stays fixed"
                                                           : "Handles resize the video to fill";
}

void resetColorCorrection(VideoLayer& layer) { layer.colorCorrection = ColorCorrection{}; }

Uuid addEffect(VideoLayer& layer, VideoEffect::EffectType type) {
    VideoEffect effect;
    effect.type = type;
    effect.intensity = 1;
    effect.isEnabled = true;
    layer.effects.push_back(effect);
    return effect.id;
}

bool setEffectEnabled(VideoLayer& layer, const Uuid& effectID, bool enabled) {
    VideoEffect* effect = effectWithID(layer, effectID);
    if (!effect) return false;
    effect->isEnabled = enabled;
    return true;
}

bool setEffectIntensity(VideoLayer& layer, const Uuid& effectID, double intensity) {
    VideoEffect* effect = effectWithID(layer, effectID);
    if (!effect || !std::isfinite(intensity)) return false;
    effect->intensity = intensity;
    return true;
}

bool removeEffect(VideoLayer& layer, const Uuid& effectID) {
    return std::erase_if(layer.effects, [&](const VideoEffect& e) { return e.id == effectID; }) > 0;
}

const std::vector<MaskOption>& maskOptions() {
    static const std::vector<MaskOption> options{
        {"None", MaskShape(Kind::none)},
        {"Rectangle", MaskShape(Kind::rectangle)},
        {"Circle", MaskShape(Kind::circle)},
        {"Rounded", MaskShape::roundedRectangle(20)},
        {"Triangle", MaskShape(Kind::triangle)},
        {"Heptagon", MaskShape(Kind::heptagon)},
        {"Octagon", MaskShape(Kind::octagon)},
        {"Nonagon", MaskShape(Kind::nonagon)},
        {"Decagon", MaskShape(Kind::decagon)},
        {"Rhombus", MaskShape(Kind::rhombus)},
        {"Kite", MaskShape(Kind::kite)},
        {"Parallelogram", MaskShape(Kind::parallelogram)},
        {"Star 5", MaskShape::star(5)},
        {"Star 6", MaskShape::star(6)},
    };
    return options;
}

std::optional<std::size_t> selectedMaskOption(const MaskShape& mask) {
    const auto& options = maskOptions();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].shape == mask) return i;
    return std::nullopt;
}

}  // namespace zelvo
