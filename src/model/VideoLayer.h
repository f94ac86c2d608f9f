#pragma once
// One picture on the canvas: a captured source with where and how it is drawn. Positions and sizes
// are fractions of the canvas (origin top-left). Plain value; the editor changes a layer by storing
// a changed copy. Used on the main thread; compositors on other threads get copies.

#include <optional>
#include <string>
#include <vector>

#include "model/CapturedSource.h"
#include "model/ChromaKeySettings.h"
#include "model/ColorCorrection.h"
#include "model/LayerAnimation.h"
#include "model/MaskShape.h"
#include "model/ShadowSettings.h"
#include "model/VideoEffect.h"

namespace zelvo {

struct LayerLook;

enum class LayerResizeMode { resize, crop };

const EnumTable<LayerResizeMode>& enumTable(LayerResizeMode);

struct VideoLayer {
    Uuid id = Uuid::random();
    std::string name;
    CapturedSource source;
    bool isVisible = true;
    bool isMuted = false;
    Point position{0.5, 0.5};     // centre of the frame
    Size size{1, 1};              // before padding
    double rotation = 0;          // degrees about `anchorPoint`
    double skewX = 0;             // 1 is a turn of 30 degrees about the vertical axis
    double skewY = 0;             // 1 is a turn of -30 degrees about the horizontal axis
    Point anchorPoint{0.5, 0.5};  // fractions of the layer's own frame
    double cornerRadius = 0;      // fraction of half the shorter side
    double padding = 0;           // fraction of the frame on each side
    double opacity = 1;
    MaskShape mask;
    ColorCorrection colorCorrection;
    std::vector<VideoEffect> effects;
    LayerResizeMode resizeMode = LayerResizeMode::resize;
    // The `size` when crop mode was chosen; the compositor crops exactly when it is present.
    std::optional<Size> cropReferenceSize;
    bool mirrorHorizontally = false;
    BeautyFilterSettings beautyFilter;
    ChromaKeySettings chromaKey;
    ShadowSettings shadow;
    BorderSettings border;
    double trimStart = 0;           // seconds on the timeline
    std::optional<double> trimEnd;  // absent: the end of the timeline
    LayerAnimation entranceAnimation;
    LayerAnimation exitAnimation;

    bool isCameraLayer() const { return source.isCamera(); }

    // Choosing crop keeps the current size as the reference; choosing resize drops it.
    void setResizeMode(LayerResizeMode mode);

    // The frame on a canvas of the given size, in the canvas's units.
    Rect frame(Size canvas) const;
    double frameCornerRadius(Size canvas) const;
    // The part of a source picture of `sourceSize` pixels that the frame shows: the picture covers
    // the reference frame (or the frame itself in resize mode), cut centrally, and the frame is a
    // window onto it placed by `anchorPoint`.
    Rect sourceRect(Size sourceSize, Size canvas) const;

    LayerLook captureLook() const;
};

void encode(Json& out, const VideoLayer& value);
void decode(const Json& in, VideoLayer& value);

}  // namespace zelvo
