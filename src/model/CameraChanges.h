#pragma once
// The camera panel's changes to the camera layer, one function per control, and what the panel
// shows while the layer has gone. A number that is not finite changes nothing. Pure; any thread.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "model/VideoLayer.h"

namespace zelvo {

inline constexpr double kCameraResetSize = 0.25;
inline constexpr double kCameraResetRoundness = 0.25;
// Height of "Wide" and width of "Tall" as fractions of the longer side.
inline constexpr double kCameraWideRatio = 0.56;
inline constexpr double kCameraTallRatio = 0.5;

// "Camera size": the width becomes `value` and the height keeps the layer's ratio (a square where
// the ratio is undefined), then the anchor pin.
void setCameraSize(VideoLayer& layer, double value);
// 0.25 square, then the anchor pin, so the camera stays on the canvas.
void resetCameraSize(VideoLayer& layer);
void setCameraRoundness(VideoLayer& layer, double value);
void resetCameraRoundness(VideoLayer& layer);
void setCameraOpacity(VideoLayer& layer, double value);

// The five shape buttons of the panel's shape row.
enum class CameraShape { square, wide, tall, circle, heptagon };
struct CameraShapeButtonInfo {
    CameraShape shape;
    std::string_view label;
    std::string_view icon;
    std::string_view eventShape;  // the "shape" property of "Camera Shape Changed"
};
const std::array<CameraShapeButtonInfo, 5>& standardCameraShapes();
bool isCameraShapeHighlighted(const VideoLayer* camera, CameraShape shape);
// Wide and Tall are taken from the longer side, so pressing either again changes nothing; a shape
// nudges only when it changes the mask, so pressing it again does not move the camera further.
void applyCameraShape(VideoLayer& layer, CameraShape shape);

// The options of the "More" popover, in order.
struct CameraShapeOption {
    std::string_view label;
    std::string_view icon;
    MaskShape mask;
    bool needsSquare = false;
    bool needsNudge = false;
    std::string_view eventShape;  // the label in lower case
};
const std::vector<CameraShapeOption>& moreShapes();
bool isCameraShapeOptionSelected(const VideoLayer* camera, const CameraShapeOption& option);
// The mask, the square where the option needs one, always the pin, and the nudge where needed.
void applyCameraShapeOption(VideoLayer& layer, const CameraShapeOption& option);

// The anchor grid sets the anchor only; the position stays.
void setCameraAnchorPoint(VideoLayer& layer, Point anchor);

void setCameraBorderEnabled(VideoLayer& layer, bool enabled);
void setCameraBorderStyle(VideoLayer& layer, BorderSettings::BorderStyle style);
void setCameraBorderWidth(VideoLayer& layer, double width);
void setCameraBorderOpacity(VideoLayer& layer, double opacity);
// Colours are stored opaque: the border's transparency is its opacity.
void setCameraBorderColor(VideoLayer& layer, CodableColor color);
// An index no longer in the list changes nothing (false).
bool setCameraBorderGradientColor(VideoLayer& layer, std::size_t index, CodableColor color);
bool removeCameraBorderGradientColor(VideoLayer& layer, std::size_t index);
// Appends opaque white.
void addCameraBorderGradientColor(VideoLayer& layer);
void setCameraBorderSpeed(VideoLayer& layer, double speed);

void setCameraShadowEnabled(VideoLayer& layer, bool enabled);
void setCameraMirrored(VideoLayer& layer, bool mirrored);
// "Hide camera" is the inverse of `isVisible`.
void setCameraHidden(VideoLayer& layer, bool hidden);
// The preset stays as it was.
void setCameraEnhanced(VideoLayer& layer, bool enabled);
void setCameraBeautyPreset(VideoLayer& layer, BeautyPreset preset);
void setCameraEntranceAnimationEnabled(VideoLayer& layer, bool enabled);
void setCameraEntranceAnimation(VideoLayer& layer, const LayerAnimation& animation);
void setCameraExitAnimationEnabled(VideoLayer& layer, bool enabled);
void setCameraExitAnimation(VideoLayer& layer, const LayerAnimation& animation);

// What the panel's controls show: the camera layer's values, or fixed ones without a camera layer.
struct CameraPanelValues {
    double size = 0.25;  // the width
    double roundness = 0.5;
    double opacity = 1;
    double borderWidth = 3;
    double borderOpacity = 1;
    double borderSpeed = 1;
    Point anchor{0.5, 0.5};
    CodableColor borderColor{1, 1, 1, 1};
    bool border = false;
    bool shadow = false;
    bool mirrored = false;
    bool hidden = false;
    bool enhanced = false;
    bool entranceAnimation = false;
    bool exitAnimation = false;
};
CameraPanelValues cameraPanelValues(const VideoLayer* camera);

}  // namespace zelvo
