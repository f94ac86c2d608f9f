#pragma once
// The camera panel's changes to the camera layer, one function per control, and what the panel
// shows while the layer has gone. A number that is not finite changes nothing. Pure; any thread.

#include <cstddef>

#include "model/CameraShapeOptions.h"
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

// A shape of the camera's shape table (model/CameraShapeOptions.h): the mask, the size its sizing
// gives (Wide and Tall from the longer side, so pressing either again changes nothing), always the
// anchor pin, and the nudge where the shape asks for one and only when the mask changes, so
// pressing it again does not move the camera further.
void applyCameraShape(VideoLayer& layer, const CameraShapeOption& option);
// Whether the camera layer shows this shape as its current one; never without a camera.
bool isCameraShapeCurrent(const VideoLayer* camera, const CameraShapeOption& option);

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
