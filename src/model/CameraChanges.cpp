#include "model/CameraChanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/CameraPlacement.h"
#include "model/LayerEdits.h"

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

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

const std::array<CameraShapeButtonInfo, 5>& standardCameraShapes() {
    static constexpr std::array<CameraShapeButtonInfo, 5> buttons{{
        {CameraShape::square, "Square", "square.fill", "square"},
        {CameraShape::wide, "Wide", "rectangle.fill", "wide"},
        {CameraShape::tall, "Tall", "rectangle.portrait.fill", "tall"},
        {CameraShape::circle, "Circle", "circle.fill", "circle"},
        {CameraShape::heptagon, "Heptagon", "seal.fill", "heptagon"},
    }};
    return buttons;
}

bool isCameraShapeHighlighted(const VideoLayer* camera, CameraShape shape) {
    if (!camera) return false;
    const Kind kind = camera->mask.kind;
    const Size s = camera->size;
    switch (shape) {
        case CameraShape::square: return kind == Kind::rectangle;
        case CameraShape::wide: return kind == Kind::none && s.width > 1.1 * s.height;
        case CameraShape::tall: return kind == Kind::none && s.height > 1.1 * s.width;
        case CameraShape::circle: return kind == Kind::circle;
        case CameraShape::heptagon: return kind == Kind::heptagon;
    }
    return false;
}

void applyCameraShape(VideoLayer& layer, CameraShape shape) {
    const double longer = std::max(layer.size.width, layer.size.height);
    switch (shape) {
        case CameraShape::square:
            changeShape(layer, MaskShape(Kind::rectangle), squarize(layer.size), false);
            break;
        case CameraShape::wide:
            changeShape(layer, MaskShape(Kind::none), Size{longer, kCameraWideRatio * longer}, false);
            break;
        case CameraShape::tall:
            changeShape(layer, MaskShape(Kind::none), Size{kCameraTallRatio * longer, longer}, false);
            break;
        case CameraShape::circle:
            changeShape(layer, MaskShape(Kind::circle), squarize(layer.size), true);
            break;
        case CameraShape::heptagon:
            changeShape(layer, MaskShape(Kind::heptagon), squarize(layer.size), true);
            break;
    }
}

const std::vector<CameraShapeOption>& moreShapes() {
    static const std::vector<CameraShapeOption> options{
        {"Octagon", "octagon.fill", MaskShape(Kind::octagon), true, true, "octagon"},
        {"Nonagon", "seal.fill", MaskShape(Kind::nonagon), true, true, "nonagon"},
        {"Decagon", "seal.fill", MaskShape(Kind::decagon), true, true, "decagon"},
        {"Triangle", "triangle.fill", MaskShape(Kind::triangle), true, false, "triangle"},
        {"Star", "star.fill", MaskShape::star(5), true, false, "star"},
        {"Parallelogram", "parallelogram.fill", MaskShape(Kind::parallelogram), false, false, "parallelogram"},
        {"Kite", "diamond.fill", MaskShape(Kind::kite), true, true, "kite"},
        {"Rhombus", "diamond.fill", MaskShape(Kind::rhombus), true, true, "rhombus"},
        {"Blob", "drop.fill", MaskShape(Kind::tarnBlob1), true, false, "blob"},
        {"Arch", "archivebox.fill", MaskShape(Kind::tarnBlob2), true, false, "arch"},
        {"Pebble", "oval.fill", MaskShape(Kind::tarnBlob3), true, false, "pebble"},
    };
    return options;
}

bool isCameraShapeOptionSelected(const VideoLayer* camera, const CameraShapeOption& option) {
    return camera && camera->mask == option.mask;
}

void applyCameraShapeOption(VideoLayer& layer, const CameraShapeOption& option) {
    changeShape(layer, option.mask, option.needsSquare ? std::optional(squarize(layer.size)) : std::nullopt,
                option.needsNudge);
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
