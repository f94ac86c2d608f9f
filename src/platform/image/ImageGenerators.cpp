// Image: gradients, evaluated over their given extent.
#include "platform/image/Image.h"
#include "platform/image/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvo {

namespace {

constexpr int kRampSize = 4096;

// Premultiplied colours along 0..1, the stops mixed in straight colour.
std::vector<std::uint32_t> rampOf(std::vector<GradientStop> stops) {
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    std::vector<std::uint32_t> ramp(kRampSize + 1);
    std::size_t next = 0;
    for (int i = 0; i <= kRampSize; ++i) {
        const double t = double(i) / kRampSize;
        while (next < stops.size() && stops[next].location <= t) ++next;
        Color c;
        if (next == 0) {
            c = stops.front().color;
        } else if (next == stops.size()) {
            c = stops.back().color;
        } else {
            const GradientStop& a = stops[next - 1];
            const GradientStop& b = stops[next];
            const double span = b.location - a.location;
            const double f = span > 0 ? (t - a.location) / span : 1.0;
            c = {a.color.red + (b.color.red - a.color.red) * f,
                 a.color.green + (b.color.green - a.color.green) * f,
                 a.color.blue + (b.color.blue - a.color.blue) * f,
                 a.color.alpha + (b.color.alpha - a.color.alpha) * f};
        }
        ramp[static_cast<std::size_t>(i)] = c.premultipliedArgb();
    }
    return ramp;
}

template <typename Position>
Image generate(const Rect& extent, Position position, const std::vector<std::uint32_t>& ramp) {
    if (extent.isEmpty() || !(extent.width() < 1e8) || !(extent.height() < 1e8)) return {};
    const double x0 = std::ceil(extent.minX() - 0.5);
    const double y0 = std::ceil(extent.minY() - 0.5);
    const int width = static_cast<int>(std::ceil(extent.maxX() - 0.5) - x0);
    const int height = static_cast<int>(std::ceil(extent.maxY() - 0.5) - y0);
    if (!pixels::fits(width, height)) return {};
    auto buffer = pixels::acquireBuffer(width, height);
    pixels::parallelRows(height, width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(buffer->row(y));
            for (int x = 0; x < width; ++x) {
                const double t = std::clamp(position(x0 + x + 0.5, y0 + y + 0.5), 0.0, 1.0);
                row[x] = ramp[static_cast<std::size_t>(t * kRampSize + 0.5)];
            }
        }
    });
    return Image::fromPixels(std::move(buffer), Point{x0, y0}).cropped(extent);
}

}  // namespace

Image Image::linearGradient(Point start, Point end, std::vector<GradientStop> stops, const Rect& extent) {
    if (stops.empty()) return {};
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length2 = dx * dx + dy * dy;
    const double ux = length2 > 0 ? dx / length2 : 0.0;
    const double uy = length2 > 0 ? dy / length2 : 0.0;
    const auto position = [&](double x, double y) { return (x - start.x) * ux + (y - start.y) * uy; };
    return generate(extent.standardized(), position, rampOf(std::move(stops)));
}

Image Image::radialGradient(Point center, double radius0, double radius1, const Color& inner,
                            const Color& outer, const Rect& extent) {
    const double span = radius1 - radius0;
    const auto position = [&](double x, double y) {
        const double d = std::hypot(x - center.x, y - center.y);
        if (span == 0) return d < radius0 ? 0.0 : 1.0;
        return (d - radius0) / span;
    };
    return generate(extent.standardized(), position, rampOf({{0, inner}, {1, outer}}));
}

}  // namespace zelvo
