#pragma once
// The brand logo in its corner, switching to its dark variant over a bright frame and to its light
// variant over a dark one. Plain functions the editor canvas calls at preview size too; any thread.

#include "model/LogoOverlay.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

namespace zelvo {

// Mean brightness (0.299 R + 0.587 G + 0.114 B) of `image` in `rect`; 0.5 for an empty rect.
double sampleAverageLuminance(const Image& image, const Rect& rect);

struct LogoImages {
    const Image* logo = nullptr;
    bool hasVariantSet = false;
    const Image* dark = nullptr;
    const Image* light = nullptr;
};

// `base` with the logo over it (frame pixels, top-left origin). The variant is chosen by the
// brightness of `behind` when given, else of `base`.
Image renderLogoOverlay(const Image& base, const LogoOverlay& overlay, const LogoImages& images,
                        Size renderSize, const Image* behind = nullptr);

}  // namespace zelvo
