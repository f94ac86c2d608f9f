#pragma once
// The opening slide's title: wrapped to 80 % of the frame width and centred on its position without
// leaving the frame. Any thread (needs a QGuiApplication for fonts).

#include "model/ThumbnailSettings.h"
#include "platform/image/Image.h"

namespace zelvo {

// A transparent frame of `renderSize` with the slide's text at `opacity`.
Image renderThumbnailText(const ThumbnailSettings& slide, double opacity, Size renderSize);

// The text box's top-left corner for a text of `height` pixels.
Point thumbnailTextOrigin(Point position, double height, Size renderSize);

}  // namespace zelvo
