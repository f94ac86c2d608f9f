#include "editor/canvas/CanvasGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvo::editor {

namespace {

constexpr double kMargin = 40;
constexpr double kSnap = 0.01;

struct HandleFactors {
    double fx, fy;  // placement
    double sx, sy;  // resize signs
};

HandleFactors factors(ResizeHandle handle) {
    switch (handle) {
        case ResizeHandle::topLeft: return {-0.5, -0.5, -1, -1};
        case ResizeHandle::topRight: return {0.5, -0.5, 1, -1};
        case ResizeHandle::bottomLeft: return {-0.5, 0.5, -1, 1};
        case ResizeHandle::bottomRight: return {0.5, 0.5, 1, 1};
        case ResizeHandle::topCenter: return {0, -0.5, 0, -1};
        case ResizeHandle::bottomCenter: return {0, 0.5, 0, 1};
        case ResizeHandle::leftCenter: return {-0.5, 0, -1, 0};
        case ResizeHandle::rightCenter: return {0.5, 0, 1, 0};
    }
    return {};
}

double snappedAndClamped(double v) {
    if (std::abs(v - 0.5) < kSnap) v = 0.5;
    return std::max(std::min(v, 1.0), 0.0);
}

}  // namespace

Rect fittedCanvasFrame(Size area, std::int64_t exportWidth, std::int64_t exportHeight) {
    const double aspect =
        exportWidth > 0 && exportHeight > 0 ? double(exportWidth) / double(exportHeight) : 16.0 / 9.0;
    const double aw = std::max(area.width - 2 * kMargin, 0.0);
    const double ah = std::max(area.height - 2 * kMargin, 0.0);
    double width = aw, height = aw / aspect;
    if (ah < height) {
        height = ah;
        width = ah * aspect;
    }
    return {(area.width - width) / 2, (area.height - height) / 2, width, height};
}

std::string formatTimeLabel(double seconds) {
    // Anything past a year of minutes is shown as the year, so the conversion stays defined.
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::min(std::floor(seconds), 3.1e10) : 0;
    const auto n = static_cast<long long>(whole);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", n / 60, n % 60);
    return text;
}

Rect layerFrame(const VideoLayer& layer, Size canvas, double contentPadding) {
    const double presentation = layer.isCameraLayer() ? 0 : contentPadding;
    const double k = (1 - 2 * presentation) * (1 - 2 * layer.padding);
    const double w = canvas.width * layer.size.width * k, h = canvas.height * layer.size.height * k;
    return {canvas.width * layer.position.x - w / 2, canvas.height * layer.position.y - h / 2, w, h};
}

Rect screenLayerFrame(const std::vector<VideoLayer>& layers, Size canvas, double contentPadding) {
    std::optional<Rect> frame;
    for (const VideoLayer& layer : layers) {
        if (layer.isCameraLayer()) continue;
        const Rect f = layerFrame(layer, canvas, contentPadding).standardized();
        frame = frame ? frame->unionWith(f) : f;
    }
    return frame ? *frame : Rect{0, 0, canvas.width, canvas.height};
}

bool layerTakesInput(const VideoLayer& layer, const LayerShown& shown) {
    return shown.isVisible && layer.isVisible && !shown.hiddenByClip &&
           !(layer.isCameraLayer() && shown.cameraInBubble);
}

std::optional<std::size_t> layerAt(const std::vector<VideoLayer>& layers, const std::vector<bool>& takesInput,
                                   Size canvas, double contentPadding, Point point) {
    for (std::size_t i = layers.size(); i-- > 0;) {
        if (i < takesInput.size() && !takesInput[i]) continue;
        if (layerFrame(layers[i], canvas, contentPadding).standardized().contains(point)) return i;
    }
    return std::nullopt;
}

CentreGuides centreGuides(Point position) {
    return {std::abs(position.x - 0.5) < kSnap, std::abs(position.y - 0.5) < kSnap};
}

Point movedPosition(Point start, Point translation, Size canvas) {
    if (!(canvas.width > 0) || !(canvas.height > 0)) return start;
    return {snappedAndClamped(translation.x / canvas.width + start.x),
            snappedAndClamped(translation.y / canvas.height + start.y)};
}

Point handleCenter(ResizeHandle handle, const Rect& frame) {
    const HandleFactors f = factors(handle);
    return {frame.midX() + f.fx * (frame.width() + 4), frame.midY() + f.fy * (frame.height() + 4)};
}

std::optional<ResizeHandle> handleAt(const Rect& frame, Point point) {
    std::optional<ResizeHandle> found;
    for (ResizeHandle handle : kResizeHandles) {
        const Point c = handleCenter(handle, frame);
        const Rect hit{c.x - kHandleHitSize / 2, c.y - kHandleHitSize / 2, kHandleHitSize, kHandleHitSize};
        if (hit.contains(point)) found = handle;  // later handles stand above earlier ones
    }
    return found;
}

LayerBox resizedBox(ResizeHandle handle, const LayerBox& start, Point translation, Size canvas,
                    bool symmetric) {
    if (!(canvas.width > 0) || !(canvas.height > 0)) return start;
    const HandleFactors f = factors(handle);
    const double dx = f.sx * translation.x / canvas.width, dy = f.sy * translation.y / canvas.height;
    const double grow = symmetric ? 2 : 1;
    LayerBox box = start;
    if (f.sx != 0) box.size.width = std::max(start.size.width + grow * dx, kMinimumLayerSize);
    if (f.sy != 0) box.size.height = std::max(start.size.height + grow * dy, kMinimumLayerSize);
    if (!symmetric) {
        box.position.x = start.position.x + f.sx * (box.size.width - start.size.width) / 2;
        box.position.y = start.position.y + f.sy * (box.size.height - start.size.height) / 2;
    }
    return box;
}

}  // namespace zelvo::editor
