#include "compositor/AnimatedGradientRenderer.h"

#include "platform/media/PixelBuffer.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelvo {

namespace {

using Style = BackgroundSettings::AnimatedGradientStyle;
using Rgb = std::array<float, 3>;

constexpr double kTwoPi = 6.283185307179586;
// The gradients vary slowly over the frame, so they are shaded on a grid of one sample per
// kCell x kCell pixels and interpolated between; at 1080 lines that is 1/16 of the shading work.
constexpr int kCell = 4;
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;

Rgb mix(const Rgb& a, const Rgb& b, float f) {
    return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
}

// The stops as one gradient over p in 0..1 (clamped).
Rgb along(const GradientStops& s, double p) {
    const int n = std::clamp(s.count, 1, 6);
    if (n == 1) return s.stops[0];
    const double u = std::clamp(p, 0.0, 1.0) * (n - 1);
    const int j = std::min(n - 2, static_cast<int>(u));
    return mix(s.stops[j], s.stops[j + 1], static_cast<float>(u - j));
}

// 0 -> 0, 1 -> 1, 2 -> 0: the gradient runs back and forth instead of jumping at its ends.
double pingPong(double z) {
    const double f = z - 2 * std::floor(z / 2);
    return f <= 1 ? f : 2 - f;
}

// Soft lights of every stop drifting on slow closed paths, with faint vertical curtains.
Rgb aurora(const GradientStops& s, double t, double u, double v, double aspect) {
    const int n = std::clamp(s.count, 1, 6);
    if (n == 1) return s.stops[0];
    double r = 0, g = 0, b = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        const double k = i + 1;
        const double cx = 0.5 + 0.38 * std::sin(t * (0.11 + 0.031 * k) + 1.7 * k);
        const double cy = 0.5 + 0.34 * std::cos(t * (0.09 + 0.027 * k) + 2.3 * k);
        const double dx = (u - cx) * aspect, dy = v - cy;
        const double d2 = dx * dx + dy * dy;
        const double w = 1 / (d2 * d2 + 0.004);
        r += w * s.stops[i][0];
        g += w * s.stops[i][1];
        b += w * s.stops[i][2];
        total += w;
    }
    const double curtain = 1 + 0.06 * std::sin(kTwoPi * (u * 2.3 + 0.15 * std::sin(kTwoPi * v + 0.4 * t)));
    return {static_cast<float>(r / total * curtain), static_cast<float>(g / total * curtain),
            static_cast<float>(b / total * curtain)};
}

// The stops along the diagonal, bent by two slow sine fields and drifting along it.
Rgb flow(const GradientStops& s, double t, double u, double v, double aspect) {
    const double x = u * aspect;
    double q = (x + v) / (aspect + 1);
    q += 0.10 * std::sin(kTwoPi * 1.1 * v + 0.6 * t) + 0.07 * std::sin(kTwoPi * 0.8 * x - 0.45 * t + 1.3);
    return along(s, pingPong(q * 1.2 + 0.04 * t));
}

// Horizontal bands of the stops, top to bottom, rolling as waves.
Rgb waves(const GradientStops& s, double t, double u, double v, double aspect) {
    if (std::clamp(s.count, 1, 6) == 1) return s.stops[0];
    const double x = u * aspect;
    const double p = v + 0.06 * std::sin(kTwoPi * 0.7 * x + 0.9 * t) +
                     0.035 * std::sin(kTwoPi * 1.6 * x - 1.3 * t + 2.5 * v);
    Rgb c = along(s, p);
    const double crest = 1 - 0.05 * (0.5 + 0.5 * std::cos(kTwoPi * 3 * p - 0.5 * t));
    for (float& channel : c) channel = static_cast<float>(channel * crest);
    return c;
}

std::uint8_t level(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

int whole(double v) {
    if (!std::isfinite(v)) return 2;
    return static_cast<int>(std::max(2.0, std::min(std::round(v), 1e9)));
}

}  // namespace

GradientStops packedColors(const std::vector<CodableColor>& colors) {
    GradientStops out;
    const std::size_t n = std::min<std::size_t>(colors.size(), 6);
    for (std::size_t i = 0; i < n; ++i)
        out.stops[i] = {static_cast<float>(colors[i].red), static_cast<float>(colors[i].green),
                        static_cast<float>(colors[i].blue)};
    if (n == 0) out.stops[0] = {0.1f, 0.1f, 0.2f};
    for (std::size_t i = std::max<std::size_t>(n, 1); i < 6; ++i) out.stops[i] = out.stops[i - 1];
    out.count = static_cast<int>(std::max<std::size_t>(n, 1));
    return out;
}

std::array<float, 3> animatedGradientColor(const GradientStops& stops, Style style, double time, double x,
                                           double y, double w, double h) {
    const double u = x / w, v = y / h, aspect = w / h;
    switch (style) {
        case Style::aurora:
            return aurora(stops, time, u, v, aspect);
        case Style::flow:
            return flow(stops, time, u, v, aspect);
        case Style::waves:
            return waves(stops, time, u, v, aspect);
    }
    return stops.stops[0];
}

Image renderAnimatedGradient(const GradientStops& stops, Style style, double time, Size size) {
    const int w = whole(size.width), h = whole(size.height);
    if (std::int64_t(w) * h > kMaxPixels) return {};
    auto buffer = PixelBuffer::create(w, h);
    renderAnimatedGradientInto(*buffer, stops, style, time);
    return Image::fromPixels(std::move(buffer));
}

void renderAnimatedGradientInto(PixelBuffer& target, const GradientStops& stops, Style style, double time) {
    const int w = target.width(), h = target.height();
    if (!std::isfinite(time)) time = 0;
    // Grid sample (i, j) lies at (i * kCell, j * kCell) in frame coordinates; the grid reaches past
    // the last pixel centre so every pixel lies between samples.
    const int gw = (w + kCell - 1) / kCell + 2, gh = (h + kCell - 1) / kCell + 2;
    std::vector<Rgb> grid(std::size_t(gw) * std::size_t(gh));
    cv::parallel_for_(cv::Range(0, gh), [&](const cv::Range& rows) {
        for (int j = rows.start; j < rows.end; ++j)
            for (int i = 0; i < gw; ++i)
                grid[std::size_t(j) * gw + i] =
                    animatedGradientColor(stops, style, time, double(i) * kCell, double(j) * kCell, w, h);
    });
    // Per pixel centre: its grid cell and the weight inside it, the same for every row.
    std::vector<int> cellX(w);
    std::vector<float> fracX(w);
    for (int x = 0; x < w; ++x) {
        const double gx = (x + 0.5) / kCell;
        cellX[x] = static_cast<int>(gx);
        fracX[x] = static_cast<float>(gx - cellX[x]);
    }
    cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
        std::vector<Rgb> line(gw);
        for (int y = rows.start; y < rows.end; ++y) {
            const double gy = (y + 0.5) / kCell;
            const int j = static_cast<int>(gy);
            const float fy = static_cast<float>(gy - j);
            const Rgb* top = &grid[std::size_t(j) * gw];
            const Rgb* bottom = top + gw;
            for (int i = 0; i < gw; ++i) line[i] = mix(top[i], bottom[i], fy);
            std::uint8_t* out = target.row(y);
            for (int x = 0; x < w; ++x) {
                const Rgb c = mix(line[cellX[x]], line[cellX[x] + 1], fracX[x]);
                out[4 * x + 0] = level(c[2]);
                out[4 * x + 1] = level(c[1]);
                out[4 * x + 2] = level(c[0]);
                out[4 * x + 3] = 255;
            }
        }
    });
}

Image animatedGradientViewFrame(const std::vector<CodableColor>& colors, Style style, double elapsed,
                                Size viewSize) {
    return renderAnimatedGradient(packedColors(colors), style, elapsed, viewSize);
}

}  // namespace zelvo
