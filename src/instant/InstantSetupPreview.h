#pragma once
// The Instant setup's preview picture: the frame a take with the arranged layout shows, built by the
// take's own render model and drawn by the compositor at the preview's size, with stand-in pictures
// for the screen and, until the camera shows one, for the camera.
// Thread: any (the stand-ins are made on the main thread and only read here).

#include "compositor/TarnwickInstruction.h"
#include "instant/InstantLayout.h"
#include "platform/image/Image.h"
#include "platform/media/PixelBuffer.h"

#include <QtGui/QImage>

#include <filesystem>
#include <memory>
#include <optional>

namespace zelvo {

struct InstantPreviewRequest {
    InstantLayout layout;
    double cameraPadding = -1;  // negative: none stored
    bool withCamera = false;
    Size pixels;                // the preview's size in pixels
    QImage screen;              // the screen's stand-in
    PixelBufferRef camera;      // the camera's newest picture; none shows `cameraStandIn`
    QImage cameraStandIn;
};

// The background's picture, decoded once for the pictures of one file.
struct InstantPreviewPictures {
    std::optional<std::filesystem::path> file;
    std::optional<Image> background;
};

// The take's frame at the preview's size (the take is drawn 1080 lines high: radii, shadows and blur
// scale with the size). `pictures` keeps the decoded background between calls. Throws what the
// compositor throws.
QImage renderInstantPreview(const InstantPreviewRequest& request, InstantPreviewPictures& pictures);

// Where the screen lies in a preview of `size` with the layout's padding.
Rect instantPreviewContent(const InstantLayout& layout, Size size);

}  // namespace zelvo
