// View keyframes and saved layouts of EditorState.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "state/EditorState.h"

namespace zelvo {
namespace {

constexpr double kMinimumSpan = 0.001;
constexpr double kLaterTransition = 0.5;

void applyState(VideoLayer& layer, const ViewKeyframe::LayerState& state) {
    layer.position = state.position;
    layer.size = state.size;
    layer.cornerRadius = state.cornerRadius;
    layer.isVisible = state.isVisible;
    layer.opacity = state.opacity;
    layer.mask = state.mask;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

double EditorState::applyViewEasing(double t, ViewKeyframe::ViewEasing easing) {
    using E = ViewKeyframe::ViewEasing;
    switch (easing) {
        case E::linear:
            return t;
        case E::easeIn:
            return t * t * t;
        case E::easeOut:
            return 1 - std::pow(1 - t, 3);
        case E::easeInOut:
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
        case E::spring:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return std::pow(2, -10 * t) * std::sin((10 * t - 0.75) * 2 * std::numbers::pi / 3) + 1;
    }
    return t;
}

void EditorState::addViewKeyframe(double at, const std::string& name) {
    ViewKeyframe keyframe;
    keyframe.time = at;
    keyframe.name = name;
    for (const auto& layer : document_.layers)
        keyframe.layerStates[layer.id] = {layer.position,  layer.size,    layer.cornerRadius,
                                          layer.isVisible, layer.opacity, layer.mask};
    keyframe.transitionDuration = document_.viewKeyframes.empty() ? 0 : kLaterTransition;
    keyframe.easing = ViewKeyframe::ViewEasing::easeInOut;
    auto keyframes = document_.viewKeyframes;
    keyframes.push_back(std::move(keyframe));
    setViewKeyframes(keyframes);
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [](const ViewKeyframe& a, const ViewKeyframe& b) { return a.time < b.time; });
    setViewKeyframes(std::move(keyframes));
}

void EditorState::applyViewKeyframes() {
    const auto& keys = cachedSortedKeyframes_;
    if (keys.empty()) return;
    const ViewKeyframe* previous = nullptr;
    const ViewKeyframe* next = nullptr;
    for (const auto& key : keys) {
        if (key.time <= playhead_) {
            previous = &key;
        } else {
            next = &key;
            break;
        }
    }
    auto layers = document_.layers;
    auto applyWhole = [&](const ViewKeyframe& key) {
        for (auto& layer : layers) {
            auto it = key.layerStates.find(layer.id);
            if (it != key.layerStates.end()) applyState(layer, it->second);
        }
    };
    if (!previous) {
        applyWhole(keys.front());
    } else if (!next) {
        applyWhole(*previous);
    } else if (const double span = next->time - previous->time; span > kMinimumSpan) {
        const double t = applyViewEasing((playhead_ - previous->time) / span, next->easing);
        for (auto& layer : layers) {
            auto a = previous->layerStates.find(layer.id);
            auto b = next->layerStates.find(layer.id);
            if (a == previous->layerStates.end() || b == next->layerStates.end()) continue;
            const auto& A = a->second;
            const auto& B = b->second;
            // A spring may overshoot in place and size, but never below zero size or outside opacity's range.
            layer.position = {lerp(A.position.x, B.position.x, t), lerp(A.position.y, B.position.y, t)};
            layer.size = {std::max(0.0, lerp(A.size.width, B.size.width, t)),
                          std::max(0.0, lerp(A.size.height, B.size.height, t))};
            layer.cornerRadius = std::max(0.0, lerp(A.cornerRadius, B.cornerRadius, t));
            layer.opacity = std::clamp(lerp(A.opacity, B.opacity, t), 0.0, 1.0);
            layer.isVisible = t < 0.5 ? A.isVisible : B.isVisible;
            layer.mask = t < 0.5 ? A.mask : B.mask;
        }
    } else {
        applyWhole(*next);
    }
    isApplyingViewKeyframes_ = true;
    setLayers(std::move(layers));
    isApplyingViewKeyframes_ = false;
}

std::size_t EditorState::applyLayout(const Layout& layout) {
    auto layers = document_.layers;
    const std::size_t placed = arrangeLayers(layout, layers);
    if (placed > 0) setLayers(std::move(layers));
    return placed;
}

void EditorState::saveCurrentLayout(const std::string& name) {
    auto layouts = savedLayouts_;
    layouts.push_back(captureLayout(name, document_.layers));
    setSavedLayouts(std::move(layouts));
}

}  // namespace zelvo
