#include "compositor/CameraBubbleRenderer.h"

#include "compositor/MaskShapes.h"
#include "platform/image/Drawing.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo {

namespace {

constexpr double kBubbleMargin = 8;  // pixels between the bubble and a frame edge
constexpr double kOutsideSlack = 0.02;

// The largest bubble drawn: its square must stay a raster the image layer can hold. Sizes come from
// project files, so a damaged one must not overflow the pixel arithmetic.
constexpr double kMaxDiameter = 11585;

bool usableDiameter(double d) { return std::isfinite(d) && d >= 1 && d <= kMaxDiameter; }

bool hasPosition(const CursorEvent& e) { return !(e.position.x == -1 && e.position.y == -1); }

bool outsideArea(Point p) {
    return p.x < -kOutsideSlack || p.x > 1 + kOutsideSlack || p.y < -kOutsideSlack || p.y > 1 + kOutsideSlack;
}

// The smoothed position over the samples that have one: the (-1, -1) marker of a lost pointer
// would pull the bubble towards the corner.
Point bubbleCursorPosition(std::span<const CursorEvent> events, std::size_t last, double time,
                           double window) {
    std::vector<CursorEvent> recent;
    for (std::size_t j = last + 1; j-- > 0;) {
        const CursorEvent& e = events[j];
        if (!recent.empty() && e.timestamp < time - window) break;
        if (hasPosition(e)) recent.push_back(e);
    }
    if (recent.empty()) return {0, 0};
    if (recent.front().timestamp < time - window) return recent.front().position;
    std::reverse(recent.begin(), recent.end());
    return smoothedCursorPosition(recent, time, window).value_or(recent.back().position);
}

}  // namespace

BorderSettings cameraBubbleBorder(const BorderSettings* cameraLayerBorder) {
    if (cameraLayerBorder && cameraLayerBorder->isEnabled) return *cameraLayerBorder;
    BorderSettings ring;
    ring.isEnabled = true;
    ring.color = {1, 1, 1, 1};
    ring.width = 2;
    ring.opacity = 1;
    ring.style = BorderSettings::BorderStyle::solid;
    return ring;
}

Image renderCircleBorder(double diameter, double borderWidth, const BorderSettings& border, double time) {
    if (!usableDiameter(diameter)) return {};
    const auto ring =
        renderBorder(MaskShape(MaskShape::Kind::circle), {diameter, diameter}, borderWidth, border, 0, time);
    return ring ? *ring : Image();
}

Image renderCameraBubblePicture(const Image& camera, double d, const BorderSettings& border,
                                double borderWidth, double time) {
    const Rect e = camera.extent();
    if (!(e.width() > 0) || !(e.height() > 0) || camera.isInfinite() || !usableDiameter(d)) return {};
    const double k = std::max(d / e.width(), d / e.height());
    const double w = e.width() * k, h = e.height() * k;
    // Cover the square, keep its centre, and mirror it about its vertical centre line.
    const AffineTransform t = AffineTransform::translation(-e.x(), -e.y())
                                  .concatenated(AffineTransform::scale(k, k))
                                  .concatenated(AffineTransform::translation(-(w - d) / 2, -(h - d) / 2))
                                  .concatenated(AffineTransform::scale(-1, 1))
                                  .concatenated(AffineTransform::translation(d, 0));
    const Rect square{0, 0, d, d};
    Image picture = camera.transformed(t).cropped(square);
    const int n = static_cast<int>(d);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, d, d));
    const Image mask = fillPath(circle, QBrush(Qt::white), {0, 0, n, n});
    if (!mask.isEmpty()) picture = picture.blendedWithMask(Image::solid(Color::clear(), square), mask);
    const Image ring = renderCircleBorder(d, borderWidth, border, time);
    if (!ring.isEmpty()) picture = ring.composited(picture);
    return picture;
}

double cameraBubbleDiameter(const CursorSettings& cursor, double frameHeight) {
    return frameHeight / 1080 * cursor.cameraCursorSize * 40;
}

std::optional<Point> cameraBubbleCenter(std::span<const CursorEvent> events, const CursorSettings& cursor,
                                        AnimationSettings::CursorAnimationStyle cursorStyle, double time,
                                        const Rect& area, Size frameSize) {
    const auto found = lastIndexAtOrBefore(events, time);
    if (!found) return std::nullopt;
    // A sample without a position counts as a cursor that has left the recorded area.
    const CursorEvent& e = events[*found];
    const bool outside = !hasPosition(e) || outsideArea(e.position);
    if (outside && cursor.cameraCursorHideOnExit) return std::nullopt;
    const double s = frameSize.height / 1080, d = cameraBubbleDiameter(cursor, frameSize.height);
    const double half = d / 2 + kBubbleMargin, W = frameSize.width, H = frameSize.height;
    if (outside) return Point{area.x() + half, area.maxY() - half};
    const Point sp = bubbleCursorPosition(events, *found, time, smoothingWindow(cursorStyle));
    const double cx = area.x() + sp.x * area.width(), cy = area.y() + sp.y * area.height();
    const double dist = (s * 25 + d / 2) * cursor.cameraCursorDistance;
    // Below and to the right of the cursor, on the other side where that would leave the frame.
    double x = W < half + cx + dist ? cx - dist : cx + dist;
    double y = cy + dist + half > H ? cy - dist : cy + dist;
    x = std::min(std::max(x, half), W - half);
    y = std::min(std::max(y, half), H - half);
    return Point{x, y};
}

Image renderCameraCursorBubble(const Image& camera, std::span<const CursorEvent> events,
                               const CursorSettings& cursor,
                               AnimationSettings::CursorAnimationStyle cursorStyle,
                               const BorderSettings& border, double time, const Rect& area, Size frameSize) {
    const auto center = cameraBubbleCenter(events, cursor, cursorStyle, time, area, frameSize);
    if (!center) return {};
    const double d = cameraBubbleDiameter(cursor, frameSize.height);
    const Image picture =
        renderCameraBubblePicture(camera, d, border, frameSize.height / 1080 * border.width, time);
    if (picture.isEmpty()) return {};
    const Rect e = picture.extent();
    return picture.translated(center->x - (e.x() + e.width() / 2), center->y - (e.y() + e.height() / 2));
}

}  // namespace zelvo
