#include "model/StandardLayout.h"

namespace zelvo {
namespace {

using Placement = StandardLayout::Placement;
using Mask = MaskShape::Kind;

constexpr Point kCentre{0.5, 0.5};

Placement hidden() { return {false, {}, {}, {}, {}, {}}; }

Placement screen(Point position, Size size, Point anchor) { return {true, position, size, {}, {}, anchor}; }

Placement camera(Point position, Size size, Mask mask, std::optional<double> radius, Point anchor) {
    return {true, position, size, mask, radius, anchor};
}

void place(VideoLayer& layer, const Placement& p) {
    layer.isVisible = p.isVisible;
    if (p.position) layer.position = *p.position;
    if (p.size) layer.size = *p.size;
    if (p.mask) layer.mask = MaskShape(*p.mask);
    if (p.cornerRadius) layer.cornerRadius = *p.cornerRadius;
    if (p.anchorPoint) layer.anchorPoint = *p.anchorPoint;
}

}  // namespace

void StandardLayout::apply(std::vector<VideoLayer>& layers) const {
    for (VideoLayer& layer : layers) place(layer, layer.isCameraLayer() ? camera : other);
}

bool StandardLayout::isOffered(std::size_t layerCount, const CursorSettings& cursor) const {
    if (static_cast<std::int64_t>(layerCount) > maxLayers) return false;
    const bool cameraCursorActive = cursor.isVisible && cursor.cameraCursorEnabled;
    return !(cameraCursorActive && hasLargeCamera);
}

std::vector<StandardLayout> standardLayouts() {
    const Placement full = screen(kCentre, {1, 1}, kCentre);
    return {
        {Uuid::random(), "Full Screen", "rectangle.fill", "Screen only", 2, false, hidden(), full},
        {Uuid::random(), "Camera Only", "person.fill", "Camera full", 2, true,
         camera(kCentre, {1, 1}, Mask::none, std::nullopt, kCentre), hidden()},
        {Uuid::random(), "50 / 50", "rectangle.split.2x1.fill", "Equal split", 2, true,
         camera({0.75, 0.5}, {0.5, 1}, Mask::rectangle, 0, {1, 0.5}), screen({0.25, 0.5}, {0.5, 1}, {0, 0.5})},
        {Uuid::random(), "70 / 30", "rectangle.split.2x1", "Screen large", 2, true,
         camera({0.85, 0.5}, {0.3, 1}, Mask::rectangle, 0, {1, 0.5}), screen({0.35, 0.5}, {0.7, 1}, {0, 0.5})},
        {Uuid::random(), "30 / 70", "rectangle.split.2x1", "Camera large", 2, true,
         camera({0.15, 0.5}, {0.3, 1}, Mask::rectangle, 0, {0, 0.5}), screen({0.65, 0.5}, {0.7, 1}, {1, 0.5})},
        {Uuid::random(), "Pip Small", "pip.fill", "Small camera", 2, false,
         camera({0.155, 0.845}, {0.25, 0.25}, Mask::circle, 0.12, {0, 1}), full},
    };
}

}  // namespace zelvo
