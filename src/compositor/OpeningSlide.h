#pragma once
// The opening slide's title: wrapped to 80 % of the frame width and centred on its position without
// leaving the frame. Any thread (needs a QGuiApplication for fonts).

#include "model/ThumbnailSettings.h"
#include "platform/image/Image.h"

namespace zelvo {

// The text slide's text shows at `time` (and the frame under it is blurred).
bool showsSlideText(const ThumbnailSettings& slide, double time);

// The two slides differ at most in their text and its look: the frame under the text is the same.
bool sameUnderText(const ThumbnailSettings& a, const ThumbnailSettings& b);

// A transparent frame of `renderSize` with the slide's text at `opacity`.
Image renderThumbnailText(const ThumbnailSettings& slide, double opacity, Size renderSize);

// The text box's top-left corner for a text of `height` pixels.
Point thumbnailTextOrigin(Point position, double height, Size renderSize);

}  // namespace zelvo
