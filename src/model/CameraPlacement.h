#pragma once
// Where the camera overlay may sit on the canvas: the clamp that keeps its rectangle inside, the
// anchor pin of a size change, the nudge that moves shapes which do not fill their square toward the
// anchored side, and the nine-cell position grid. Positions and sizes are canvas fractions, the
// position being the rectangle's centre. Pure; any thread.

#include <array>
#include <vector>

#include "model/VideoLayer.h"

namespace zelvo {

inline constexpr double kCameraClampMargin = 0.01;
inline constexpr double kCameraGridMargin = 0.02;
inline constexpr double kCameraGridTolerance = 0.05;
// A grid tap below this on an axis anchors that axis at 0, above `kCameraAnchorHigh` at 1.
inline constexpr double kCameraAnchorLow = 0.35;
inline constexpr double kCameraAnchorHigh = 0.65;
// The grid's size while there is no camera layer.
inline constexpr Size kCameraGridFallbackSize{0.25, 0.25};

// The first layer whose source is a camera; the only one the camera panel shows or changes.
const VideoLayer* firstCameraLayer(const std::vector<VideoLayer>& layers);

// How far a shape's outline stands in from its square, as a fraction of the side.
double inscribedShapeFactor(const MaskShape& mask);
// Both sides become the larger one.
Size squarize(Size size);

// Per axis: at least s / 2 + 0.01 and, unless the layer is wider than that allows, at most
// 1 - s / 2 - 0.01.
Point clampedCameraPosition(Point position, Size size);
void clampCameraPosition(VideoLayer& layer);
// After `size` changed from `oldSize`: the anchor keeps its place on the canvas, then the clamp.
void pinAnchorAndClamp(VideoLayer& layer, Size oldSize);
// Moves toward the anchored side by the mask's inscribed-shape factor of the size, then the clamp.
void nudgeForInscribedShape(VideoLayer& layer);

// Rows top to bottom, each left to right: the centres at which the rectangle sits 0.02 from the
// canvas edges, and the middle.
using CameraGrid = std::array<std::array<Point, 3>, 3>;
CameraGrid gridPositions(const VideoLayer* camera);
// A camera exists and its centre is within the tolerance of `cell` on both axes.
bool isGridSelected(const VideoLayer* camera, Point cell);
// The anchor a tap on `cell` gives: 0, 0.5 or 1 per axis.
Point snappedAnchor(Point cell);
// The masks a grid tap nudges (the stars, round and polygonal shapes and the blobs).
bool nudgesOnGridPress(const MaskShape& mask);
// A grid tap: the cell's point, its snapped anchor, and the nudge where the mask asks for one.
void pressCameraGridCell(VideoLayer& layer, Point cell);

}  // namespace zelvo
