#include "compositor/AnimatedGradientRenderer.h"

#include "platform/core/InnerParallelism.h"
#include "platform/media/PixelBuffer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelvo {

namespace {

using Style = BackgroundSettings::AnimatedGradientStyle;
using Rgb = std::array<float, 3>;

constexpr double kTwoPi = 6.283185307179586;
// The gradients vary slowly over the frame, so they are shaded on a grid of about 135 rows of
// cells and interpolated between: at 1080 lines one sample per 8 x 8 pixels.
int cellSize(int height) { return std::clamp(height / 135, 1, 16); }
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

// Soft lights of every stop drifting on slow closed paths, with faint vertical curtains. The
// lights' places depend on the time alone and are worked out once per frame.
struct AuroraLights {
    std::array<double, 6> x{}, y{};

    AuroraLights(int n, double t) {
        for (int i = 0; i < n; ++i) {
            const double k = i + 1;
            x[i] = 0.5 + 0.38 * std::sin(t * (0.11 + 0.031 * k) + 1.7 * k);
            y[i] = 0.5 + 0.34 * std::cos(t * (0.09 + 0.027 * k) + 2.3 * k);
        }
    }
};

Rgb aurora(const GradientStops& s, const AuroraLights& lights, double t, double u, double v, double aspect) {
    const int n = std::clamp(s.count, 1, 6);
    if (n == 1) return s.stops[0];
    double r = 0, g = 0, b = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        const double dx = (u - lights.x[i]) * aspect, dy = v - lights.y[i];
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

// Everything about a frame's shading that does not depend on the pixel.
class Shading {
public:
    Shading(const GradientStops& stops, Style style, double time, double w, double h)
        : stops_(stops),
          style_(style),
          time_(time),
          w_(w),
          h_(h),
          lights_(std::clamp(stops.count, 1, 6), time) {}

    Rgb at(double x, double y) const {
        const double u = x / w_, v = y / h_, aspect = w_ / h_;
        switch (style_) {
            case Style::aurora:
                return aurora(stops_, lights_, time_, u, v, aspect);
            case Style::flow:
                return flow(stops_, time_, u, v, aspect);
            case Style::waves:
                return waves(stops_, time_, u, v, aspect);
        }
        return stops_.stops[0];
    }

private:
    const GradientStops& stops_;
    Style style_;
    double time_, w_, h_;
    AuroraLights lights_;
};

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
    return Shading(stops, style, time, w, h).at(x, y);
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
    const Shading shading(stops, style, time, w, h);
    // One sample at the centre of every cell of k x k pixels; the grid covers the frame.
    const int k = cellSize(h);
    const int gw = (w + k - 1) / k, gh = (h + k - 1) / k;
    cv::Mat grid(gh, gw, CV_8UC4);
    const auto shade = [&](const cv::Range& rows) {
        for (int j = rows.start; j < rows.end; ++j) {
            auto* out = grid.ptr<std::uint8_t>(j);
            for (int i = 0; i < gw; ++i) {
                const Rgb c = shading.at((i + 0.5) * k, (j + 0.5) * k);
                out[4 * i + 0] = level(c[2]);
                out[4 * i + 1] = level(c[1]);
                out[4 * i + 2] = level(c[0]);
                out[4 * i + 3] = 255;
            }
        }
    };
    if (InnerParallelism::allowed()) {
        cv::parallel_for_(cv::Range(0, gh), shade);
    } else {
        shade(cv::Range(0, gh));
    }
    // Scaling by a whole factor maps pixel centres onto the samples' places exactly.
    cv::Mat frame(h, w, CV_8UC4, target.data(), target.bytesPerRow());
    if (gw * k == w && gh * k == h) {
        cv::resize(grid, frame, frame.size(), 0, 0, cv::INTER_LINEAR);
    } else {
        cv::Mat whole;
        cv::resize(grid, whole, cv::Size(gw * k, gh * k), 0, 0, cv::INTER_LINEAR);
        whole(cv::Rect(0, 0, w, h)).copyTo(frame);
    }
}

Image animatedGradientViewFrame(const std::vector<CodableColor>& colors, Style style, double elapsed,
                                Size viewSize) {
    return renderAnimatedGradient(packedColors(colors), style, elapsed, viewSize);
}

}  // namespace zelvo
