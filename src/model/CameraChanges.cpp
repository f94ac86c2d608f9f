#include "model/CameraChanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/CameraPlacement.h"
#include "model/LayerEdits.h"

namespace zelvo {
namespace {

void setFinite(double& field, double value) {
    if (std::isfinite(value)) field = value;
}

CodableColor opaque(CodableColor color) {
    color.alpha = 1;
    return color;
}

void resizeAndPin(VideoLayer& layer, Size size) {
    const Size old = layer.size;
    layer.size = size;
    pinAnchorAndClamp(layer, old);
}

// A re-press of the same mask changes no position: the nudge runs only when the mask changes.
void changeShape(VideoLayer& layer, const MaskShape& mask, std::optional<Size> size, bool nudge) {
    const Size old = layer.size;
    const bool changesMask = !(layer.mask == mask);
    layer.mask = mask;
    if (size) layer.size = *size;
    pinAnchorAndClamp(layer, old);
    if (nudge && changesMask) nudgeForInscribedShape(layer);
}

}  // namespace

void setCameraSize(VideoLayer& layer, double value) {
    if (!std::isfinite(value)) return;
    resizeAndPin(layer, {value, heightKeepingRatio(layer.size, value).value_or(value)});
}

void resetCameraSize(VideoLayer& layer) { resizeAndPin(layer, {kCameraResetSize, kCameraResetSize}); }

void setCameraRoundness(VideoLayer& layer, double value) { setFinite(layer.cornerRadius, value); }
void resetCameraRoundness(VideoLayer& layer) { layer.cornerRadius = kCameraResetRoundness; }
void setCameraOpacity(VideoLayer& layer, double value) { setFinite(layer.opacity, value); }

void applyCameraShape(VideoLayer& layer, const CameraShapeOption& option) {
    const double longer = std::max(layer.size.width, layer.size.height);
    std::optional<Size> size;
    switch (option.sizing) {
        case CameraShapeSizing::keep: break;
        case CameraShapeSizing::square: size = squarize(layer.size); break;
        case CameraShapeSizing::wide: size = Size{longer, kCameraWideRatio * longer}; break;
        case CameraShapeSizing::tall: size = Size{kCameraTallRatio * longer, longer}; break;
    }
    changeShape(layer, option.mask, size, option.needsNudge);
}

bool isCameraShapeCurrent(const VideoLayer* camera, const CameraShapeOption& option) {
    return camera && option.isCurrent(camera->mask, camera->size.width, camera->size.height);
}

void setCameraAnchorPoint(VideoLayer& layer, Point anchor) {
    if (std::isfinite(anchor.x) && std::isfinite(anchor.y)) layer.anchorPoint = anchor;
}

void setCameraBorderEnabled(VideoLayer& layer, bool enabled) { layer.border.isEnabled = enabled; }
void setCameraBorderStyle(VideoLayer& layer, BorderSettings::BorderStyle style) { layer.border.style = style; }
void setCameraBorderWidth(VideoLayer& layer, double width) { setFinite(layer.border.width, width); }
void setCameraBorderOpacity(VideoLayer& layer, double opacity) { setFinite(layer.border.opacity, opacity); }
void setCameraBorderColor(VideoLayer& layer, CodableColor color) { layer.border.color = opaque(color); }

bool setCameraBorderGradientColor(VideoLayer& layer, std::size_t index, CodableColor color) {
    if (index >= layer.border.gradientColors.size()) return false;
    layer.border.gradientColors[index] = opaque(color);
    return true;
}

bool removeCameraBorderGradientColor(VideoLayer& layer, std::size_t index) {
    auto& colors = layer.border.gradientColors;
    if (index >= colors.size()) return false;
    colors.erase(colors.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void addCameraBorderGradientColor(VideoLayer& layer) { layer.border.gradientColors.push_back({1, 1, 1, 1}); }
void setCameraBorderSpeed(VideoLayer& layer, double speed) { setFinite(layer.border.animationSpeed, speed); }

void setCameraShadowEnabled(VideoLayer& layer, bool enabled) { layer.shadow.isEnabled = enabled; }
void setCameraMirrored(VideoLayer& layer, bool mirrored) { layer.mirrorHorizontally = mirrored; }
void setCameraHidden(VideoLayer& layer, bool hidden) { layer.isVisible = !hidden; }
void setCameraEnhanced(VideoLayer& layer, bool enabled) { layer.beautyFilter.isEnabled = enabled; }
void setCameraBeautyPreset(VideoLayer& layer, BeautyPreset preset) { layer.beautyFilter.preset = preset; }

void setCameraEntranceAnimationEnabled(VideoLayer& layer, bool enabled) {
    layer.entranceAnimation.isEnabled = enabled;
}
void setCameraEntranceAnimation(VideoLayer& layer, const LayerAnimation& animation) {
    layer.entranceAnimation = animation;
}
void setCameraExitAnimationEnabled(VideoLayer& layer, bool enabled) { layer.exitAnimation.isEnabled = enabled; }
void setCameraExitAnimation(VideoLayer& layer, const LayerAnimation& animation) { layer.exitAnimation = animation; }

CameraPanelValues cameraPanelValues(const VideoLayer* camera) {
    if (!camera) return {};
    CameraPanelValues v;
    v.size = camera->size.width;
    v.roundness = camera->cornerRadius;
    v.opacity = camera->opacity;
    v.borderWidth = camera->border.width;
    v.borderOpacity = camera->border.opacity;
    v.borderSpeed = camera->border.animationSpeed;
    v.anchor = camera->anchorPoint;
    v.borderColor = camera->border.color;
    v.border = camera->border.isEnabled;
    v.shadow = camera->shadow.isEnabled;
    v.mirrored = camera->mirrorHorizontally;
    v.hidden = !camera->isVisible;
    v.enhanced = camera->beautyFilter.isEnabled;
    v.entranceAnimation = camera->entranceAnimation.isEnabled;
    v.exitAnimation = camera->exitAnimation.isEnabled;
    return v;
}

}  // namespace zelvo
