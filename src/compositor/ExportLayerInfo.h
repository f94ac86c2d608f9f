#pragma once
// One video layer of an export or Instant frame: its track, a copy of the layer, and the canvas
// values its look depends on. render() turns one source picture into the layer as placed on the
// output frame. Read-only once made; render() may run on several threads at once.

#include "compositor/PerspectiveWarp.h"
#include "model/VideoLayer.h"
#include "model/ViewKeyframe.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"
#include "platform/media/VideoComposition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

class LayerPartCache;
std::shared_ptr<LayerPartCache> makeLayerPartCache();

// A layer as the images drawn for it, bottom first, each placed in frame pixels: its shadow, its
// picture cut by `mask` (when there is one), and its border.
struct LayerParts {
    Image shadow;
    Image picture;
    Image mask;  // alpha, aligned with the picture; empty: the picture is drawn whole
    Image border;
    // The shadow, mask and border are the stored ones of the layer's part cache, made where they
    // are drawn: the same pixels on every frame while the layer stays put.
    bool stored = false;

    bool isEmpty() const { return shadow.isEmpty() && picture.isEmpty() && border.isEmpty(); }
    // All of it as one image.
    Image flattened() const;
    // Drawn over `frame`, whose pixel (0, 0) is the plane's origin.
    void drawOnto(PixelBuffer& frame) const;
};

struct ExportLayerInfo {
    std::int32_t trackID = 0;
    VideoLayer layer;
    bool isScreen = true;            // every source but a camera
    double contentPadding = 0;       // fraction of the layer on each side; 0 for cameras
    double contentCornerRadius = 0;  // points of the editor canvas; 0 for cameras
    AffineTransform preferredTransform;
    Size naturalSize;
    std::optional<Image> maskImage;  // the layer's own mask, made once; the shadow's shape fallback
    Size renderSize;
    double cornerRadiusReferenceHeight = 1080;
    std::vector<std::pair<double, double>> hiddenRanges;  // closed, seconds
    // Where the layer's track holds pictures, half-open, seconds; none: at every time. Outside them
    // the export has no picture of the layer, so nothing of it is drawn (a held picture neither).
    std::optional<std::vector<std::pair<double, double>>> pictureSpans;

    // The layer's box on a frame of `renderSize` for the given size: content and layer padding off.
    Size targetSize(Size renderSize, Size layerSize) const;
    bool isHiddenAt(double time) const;
    bool hasPictureAt(double time) const;
    // The keyframed state that holds replaces the layer's own switch; a hidden layer keeps its place
    // in the order (and in the screen area) but draws nothing.
    bool isVisibleUnder(const ViewKeyframe::LayerState* keyframeOverride) const {
        return keyframeOverride ? keyframeOverride->isVisible : layer.isVisible;
    }
    // Visible, with a picture and outside its hidden ranges at `time`.
    bool isShownAt(double time, const ViewKeyframe::LayerState* keyframeOverride) const {
        return isVisibleUnder(keyframeOverride) && hasPictureAt(time) && !isHiddenAt(time);
    }

    // Oriented, fitted, masked, bordered, colour-corrected, beautified, faded, mirrored, shadowed,
    // turned about its anchor and placed, in frame pixels (top-left origin). Empty when nothing shows.
    Image render(const Image& source, Size renderSize, const ViewKeyframe::LayerState* keyframeOverride,
                 double time) const;
    // The same as parts, so that a frame can draw them in place. Masks, borders and shadows that do
    // not change from frame to frame are made once and kept (shared by copies of the record).
    // `effectTime` picks the animated effects' patterns and a turning border's angle; none: `time`.
    LayerParts renderParts(const Image& source, Size renderSize,
                           const ViewKeyframe::LayerState* keyframeOverride, double time,
                           std::optional<double> effectTime = std::nullopt) const;
    // The pixel size renderParts lays the picture out at unscaled, when the layer is drawn in its box
    // without a step of its own that reads the source's pixels first (orientation, a crop reference
    // box); none: the picture is resampled from whatever size it comes at.
    std::optional<DrawnPictureSize> drawnPictureSize(Size renderSize,
                                                     const ViewKeyframe::LayerState* keyframeOverride) const;
    // Makes and keeps the masks, borders and shadows renderParts will want for the same arguments,
    // which need no picture, so that a first frame does not wait for them.
    void prepareParts(Size renderSize, const ViewKeyframe::LayerState* keyframeOverride, double time) const;

    std::shared_ptr<LayerPartCache> partCache = makeLayerPartCache();

    // The mask the record keeps, for the layer's own box without overrides.
    static std::optional<Image> makeMask(const ExportLayerInfo& info);
};

// The perspective tilt of the editor (skew 1 = 30 degrees, viewed from 800 canvas points) about the
// box's top-left corner `origin`, in frame pixels; `pointScale` turns canvas points into pixels.
Homography skewHomography(double skewX, double skewY, Point origin, double pointScale);

// The layer's colour correction (tone, hue, temperature, tint, sharpness, vignette) on its image.
Image applyColorCorrection(const ColorCorrection& correction, const Image& image);
// A drop shadow in the mask's shape (the full box without one) over (0, 0, w, h), blurred and moved
// by its offset; place it by the layer box's origin.
Image renderSolidShadow(const ShadowSettings& shadow, const std::optional<Image>& mask, double w, double h);
// The same with a ring of the gradient colours; empty with fewer than two colours.
Image renderGradientShadow(const ShadowSettings& shadow, const std::optional<Image>& mask, double w,
                           double h);

}  // namespace zelvo
