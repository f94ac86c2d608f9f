#pragma once
// One picture on the canvas: a captured source with where and how it is drawn. Positions and sizes
// are fractions of the canvas (origin top-left). Plain value; the editor changes a layer by storing
// a changed copy. Used on the main thread; compositors on other threads get copies.

#include <optional>
#include <string>
#include <vector>

#include "model/CapturedSource.h"
#include "model/LayerLook.h"

namespace zelvo {

enum class LayerResizeMode { resize, crop };

const EnumTable<LayerResizeMode>& enumTable(LayerResizeMode);

// The look is the layer's own base record, so the preset, the file and undo see the same fields.
struct VideoLayer : LayerLook {
    // A new layer fills the canvas; a look read without a size keeps the look's own default.
    VideoLayer() { size = {1, 1}; }

    Uuid id = Uuid::random();
    std::string name;
    CapturedSource source;
    bool isVisible = true;
    bool isMuted = false;
    LayerResizeMode resizeMode = LayerResizeMode::resize;
    // The `size` when crop mode was chosen; the compositor crops exactly when it is present.
    std::optional<Size> cropReferenceSize;
    double trimStart = 0;           // seconds on the timeline
    std::optional<double> trimEnd;  // absent: the end of the timeline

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

    LayerLook captureLook() const { return *this; }
};

void encode(Json& out, const VideoLayer& value);
void decode(const Json& in, VideoLayer& value);

}  // namespace zelvo
