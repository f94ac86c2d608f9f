#pragma once
// The editor canvas's arithmetic, apart from any widget: where the canvas sits in its area, the time
// label, a layer's frame, the screen frame, which layer a click reaches, the centre guides, and what
// a move drag and a resize handle write. Points of the view, origin top-left, y down. Pure; any thread.

#include "model/VideoLayer.h"
#include "platform/core/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::editor {

// The canvas rectangle of the export's aspect inside an area of `area`, 40 points free on every side,
// centred. A resolution without a positive width and height counts as 16:9; a small area gives an
// empty canvas at its centre.
Rect fittedCanvasFrame(Size area, std::int64_t exportWidth, std::int64_t exportHeight);

// "%02d:%02d" of whole minutes and seconds; "00:00" for a time that is not a finite number or below 0.
std::string formatTimeLabel(double seconds);

// The layer's frame on a canvas of `canvas` points: its size shrunk about its centre by the
// presentation padding (the background's content padding, 0 for cameras) and its own padding.
Rect layerFrame(const VideoLayer& layer, Size canvas, double contentPadding);
// The union of the frames of every non-camera layer, shown or not; the whole canvas without one.
Rect screenLayerFrame(const std::vector<VideoLayer>& layers, Size canvas, double contentPadding);

// Whether the layer is drawn at the playhead and so takes clicks: visible, not hidden by a clip, and
// not a camera shown in the cursor's bubble instead.
struct LayerShown {
    bool isVisible = true;
    bool hiddenByClip = false;
    bool cameraInBubble = false;  // the cursor is shown with its camera bubble
};
bool layerTakesInput(const VideoLayer& layer, const LayerShown& shown);

// The topmost layer (last in `layers`) whose frame holds `point` among those `takesInput` allows.
std::optional<std::size_t> layerAt(const std::vector<VideoLayer>& layers, const std::vector<bool>& takesInput,
                                   Size canvas, double contentPadding, Point point);

// Centre guides while a layer is dragged: within 0.01 of the middle on each axis.
struct CentreGuides {
    bool vertical = false;    // the layer's centre x is at the middle
    bool horizontal = false;  // its centre y is
};
CentreGuides centreGuides(Point position);

// A move drag: the start position moved by the translation in canvas fractions, each axis snapped
// to 0.5 within 0.01 and kept within 0 ... 1.
inline constexpr double kMoveDragMinimum = 2;  // points before a press becomes a drag
Point movedPosition(Point start, Point translation, Size canvas);

enum class ResizeHandle : std::uint8_t {
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    topCenter,
    bottomCenter,
    leftCenter,
    rightCenter,
};
inline constexpr std::array<ResizeHandle, 8> kResizeHandles{
    ResizeHandle::topLeft,   ResizeHandle::topRight,     ResizeHandle::bottomLeft, ResizeHandle::bottomRight,
    ResizeHandle::topCenter, ResizeHandle::bottomCenter, ResizeHandle::leftCenter, ResizeHandle::rightCenter,
};
inline constexpr double kHandleDiameter = 14;
inline constexpr double kHandleHitSize = 28;
inline constexpr double kHandleRing = 1.5;
inline constexpr double kResizeDragMinimum = 1;
inline constexpr double kMinimumLayerSize = 0.05;

// Where the handle's centre sits: 2 points outside the frame's edge (or corner) it belongs to.
Point handleCenter(ResizeHandle handle, const Rect& frame);
// The handle whose 28-point square holds `point`, the last in case order when squares overlap.
std::optional<ResizeHandle> handleAt(const Rect& frame, Point point);

struct LayerBox {
    Size size;
    Point position;
    bool operator==(const LayerBox&) const = default;
};
// The size and centre a handle drag gives from the box at its start and the translation since the
// press (points); `symmetric` (Alt held) keeps the centre, otherwise the opposite edge stays.
LayerBox resizedBox(ResizeHandle handle, const LayerBox& start, Point translation, Size canvas, bool symmetric);

}  // namespace zelvo::editor
