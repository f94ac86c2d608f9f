#pragma once
// A layer's entrance and exit animations at a time, as the editor canvas plays them: opacity, a scale
// and a turn about the layer's centre and an offset. Plain functions; any thread.

#include "model/LayerAnimation.h"
#include "model/VideoLayer.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

namespace zelvo {

struct LayerAnimationState {
    double opacity = 1;
    double scale = 1;
    Point offset;         // points of the editor canvas, y down
    double rotation = 0;  // degrees, clockwise on screen
    bool isIdentity() const { return opacity == 1 && scale == 1 && offset == Point{} && rotation == 0; }
};

double layerAnimationEasing(LayerAnimation::EasingType easing, double x);
// One animation at eased share `g` of the way in (1 = the layer in its place).
LayerAnimationState layerAnimationAt(LayerAnimation::AnimationType type, double g);
// Entrance then exit at `time`; `timelineDuration` ends a layer without its own trim end.
LayerAnimationState layerAnimationState(const VideoLayer& layer, double time, double timelineDuration);

// `image` animated about `centre` (frame pixels); `pointScale` turns canvas points into pixels.
Image animatedLayer(const Image& image, const LayerAnimationState& state, Point centre, double pointScale);

}  // namespace zelvo
