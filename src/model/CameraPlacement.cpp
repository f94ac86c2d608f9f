#include "model/CameraPlacement.h"

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

using Kind = MaskShape::Kind;

// The lower bound is applied last, so a side above 0.98 always sits at s / 2 + 0.01.
double clampedAxis(double p, double s) {
    return std::max(s / 2 + kCameraClampMargin, std::min(p, 1 - s / 2 - kCameraClampMargin));
}

double snappedAxis(double t) {
    if (t < kCameraAnchorLow) return 0;
    if (t > kCameraAnchorHigh) return 1;
    return 0.5;
}

}  // namespace

const VideoLayer* firstCameraLayer(const std::vector<VideoLayer>& layers) {
    const auto it = std::find_if(layers.begin(), layers.end(), [](const VideoLayer& l) { return l.isCameraLayer(); });
    return it == layers.end() ? nullptr : &*it;
}

double inscribedShapeFactor(const MaskShape& mask) {
    switch (mask.kind) {
        case Kind::circle:
            return 0.146;
        case Kind::octagon:
        case Kind::heptagon:
        case Kind::nonagon:
        case Kind::decagon:
            return 0.08;
        default:
            return 0.06;
    }
}

Size squarize(Size size) {
    const double side = std::max(size.width, size.height);
    return {side, side};
}

Point clampedCameraPosition(Point position, Size size) {
    return {clampedAxis(position.x, size.width), clampedAxis(position.y, size.height)};
}

void clampCameraPosition(VideoLayer& layer) { layer.position = clampedCameraPosition(layer.position, layer.size); }

void pinAnchorAndClamp(VideoLayer& layer, Size oldSize) {
    layer.position.x += (layer.anchorPoint.x - 0.5) * (oldSize.width - layer.size.width);
    layer.position.y += (layer.anchorPoint.y - 0.5) * (oldSize.height - layer.size.height);
    clampCameraPosition(layer);
}

void nudgeForInscribedShape(VideoLayer& layer) {
    const double f = inscribedShapeFactor(layer.mask);
    layer.position.x += 2 * f * layer.size.width * (layer.anchorPoint.x - 0.5);
    layer.position.y += 2 * f * layer.size.height * (layer.anchorPoint.y - 0.5);
    clampCameraPosition(layer);
}

CameraGrid gridPositions(const VideoLayer* camera) {
    const Size s = camera ? camera->size : kCameraGridFallbackSize;
    const std::array<double, 3> xs{s.width / 2 + kCameraGridMargin, 0.5, 1 - s.width / 2 - kCameraGridMargin};
    const std::array<double, 3> ys{s.height / 2 + kCameraGridMargin, 0.5, 1 - s.height / 2 - kCameraGridMargin};
    CameraGrid grid;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) grid[r][c] = {xs[c], ys[r]};
    return grid;
}

bool isGridSelected(const VideoLayer* camera, Point cell) {
    return camera && std::abs(camera->position.x - cell.x) < kCameraGridTolerance &&
           std::abs(camera->position.y - cell.y) < kCameraGridTolerance;
}

Point snappedAnchor(Point cell) { return {snappedAxis(cell.x), snappedAxis(cell.y)}; }

bool nudgesOnGridPress(const MaskShape& mask) {
    switch (mask.kind) {
        case Kind::star:
        case Kind::circle:
        case Kind::octagon:
        case Kind::heptagon:
        case Kind::nonagon:
        case Kind::decagon:
        case Kind::kite:
        case Kind::rhombus:
        case Kind::tarnBlob1:
        case Kind::tarnBlob2:
        case Kind::tarnBlob3:
            return true;
        default:
            return false;
    }
}

void pressCameraGridCell(VideoLayer& layer, Point cell) {
    layer.position = cell;
    layer.anchorPoint = snappedAnchor(cell);
    if (nudgesOnGridPress(layer.mask)) nudgeForInscribedShape(layer);
}

}  // namespace zelvo
