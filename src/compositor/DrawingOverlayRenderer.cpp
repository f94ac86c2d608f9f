#include "compositor/DrawingOverlayRenderer.h"

#include "compositor/OverlayBounds.h"
#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvo {

namespace {

QColor rgbAt(const DrawingStroke::Rgb& c, double alpha) { return toQColor({c.r, c.g, c.b, alpha}); }

// A dot's glow is its disc blurred with a radius of half the disc's, so the glow's profile over
// r / R is always the same: the Gaussian (sigma 0.5) of a unit disc, tabulated once.
constexpr int kGlowStops = 26;
constexpr double kGlowReach = 2.5;  // disc radii: 1 + 3 sigma

const std::array<double, kGlowStops>& dotGlowProfile() {
    static const std::array<double, kGlowStops> profile = [] {
        std::array<double, kGlowStops> out{};
        constexpr double sigma = 0.5, s2 = sigma * sigma;
        constexpr int steps = 400;
        for (int k = 0; k < kGlowStops; ++k) {
            const double rho = kGlowReach * k / (kGlowStops - 1);
            // Radial form of the 2-D convolution: integral over the disc's radius of the ring's
            // contribution, with the modified Bessel function I0 for the angular part.
            double sum = 0;
            for (int i = 0; i < steps; ++i) {
                const double r = (i + 0.5) / steps;
                sum +=
                    r / s2 * std::exp(-(rho * rho + r * r) / (2 * s2)) * std::cyl_bessel_i(0.0, rho * r / s2);
            }
            out[k] = std::clamp(sum / steps, 0.0, 1.0);
        }
        return out;
    }();
    return profile;
}

void drawDot(QPainter& p, QPointF center, double radius, const Color& color, double opacity) {
    const auto& profile = dotGlowProfile();
    QRadialGradient glow(center, radius * kGlowReach);
    const double glowAlpha = 0.85 * opacity * 0.4 * opacity;
    for (int k = 0; k < kGlowStops; ++k)
        glow.setColorAt(double(k) / (kGlowStops - 1), toQColor(color.withAlpha(glowAlpha * profile[k])));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(center, radius * kGlowReach, radius * kGlowReach);
    p.setBrush(toQColor(color.withAlpha(0.85 * opacity)));
    p.drawEllipse(center, radius, radius);
}

struct Visible {
    const DrawingStroke* stroke;
    double opacity;
    std::vector<QPointF> points;  // mapped, up to the time
    PixelRect bounds;             // the frame pixels the stroke can reach
};

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.isEmpty()) return b;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

}  // namespace

double drawingStrokeOpacity(const DrawingStroke& stroke, double time) {
    if (time < stroke.startTime) return 0;
    const double last = stroke.lastPointTime();
    if (time <= last) return 1;
    // A fade of zero (or less) ends the stroke at its last point.
    if (!(stroke.fadeDuration > 0)) return 0;
    return std::clamp(1 - (time - last) / stroke.fadeDuration, 0.0, 1.0);
}

std::vector<DrawingDot> funPaletteDots(std::span<const Point> points, double dotRadius) {
    std::vector<DrawingDot> dots;
    if (points.empty()) return dots;
    const auto palette = paletteColors(DrawingPalette::fun);
    const auto add = [&](Point at) {
        const int j = static_cast<int>(dots.size());
        const double jitter = double((217 * j + 403) % 100) / 100 * 0.8 + 0.6;
        const CodableColor& c = palette[std::size_t(j) % palette.size()];
        dots.push_back({at, dotRadius * jitter, {c.red, c.green, c.blue, 1}});
    };
    const double spacing = 1.2 * dotRadius;
    add(points[0]);
    std::size_t last = 0;
    double run = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point from = i == last + 1 ? points[last] : points[i - 1];
        run += std::hypot(points[i].x - from.x, points[i].y - from.y);
        if (run >= spacing) {
            add(points[i]);
            last = i;
            run = 0;
        }
    }
    return dots;
}

Image renderDrawing(std::span<const DrawingStroke> strokes, double time, const Rect& area, Size frameSize) {
    if (strokes.empty()) return {};
    const double s = frameSize.height / 1080;
    const auto map = [&](Point p) {
        return QPointF(area.x() + p.x * area.width(), area.y() + p.y * area.height());
    };
    std::vector<Visible> visible;
    PixelRect bounds;
    for (const DrawingStroke& stroke : strokes) {
        const double o = drawingStrokeOpacity(stroke, time);
        if (o <= 0.01) continue;
        Visible v{&stroke, o, {}, {}};
        for (const DrawingEvent& e : stroke.points) {
            if (e.timestamp > time) break;
            v.points.push_back(map(e.position));
        }
        if (v.points.size() < 2) continue;
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const QPointF& q : v.points) {
            minX = std::min(minX, q.x());
            minY = std::min(minY, q.y());
            maxX = std::max(maxX, q.x());
            maxY = std::max(maxY, q.y());
        }
        const double sw = s * std::max(stroke.strokeWidth, 0.0);
        // Glow line half-width plus three sigmas of its shadow, or the largest dot with its glow.
        const double reach =
            (stroke.palette == DrawingPalette::fun ? 3 * sw * 1.392 * kGlowReach : sw * 13.5) + 2;
        v.bounds = overlayPixelBounds(minX, minY, maxX, maxY, reach, frameSize);
        if (v.bounds.isEmpty()) continue;
        bounds = unite(bounds, v.bounds);
        visible.push_back(std::move(v));
    }
    if (visible.empty()) return {};
    const int x0 = bounds.x, y0 = bounds.y;
    ImageSurface surface(bounds.width, bounds.height, {double(x0), double(y0)});
    if (surface.isNull()) return {};
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.translate(-x0, -y0);
        for (const Visible& v : visible) {
            const DrawingStroke& stroke = *v.stroke;
            const double sw = s * std::max(stroke.strokeWidth, 0.0), o = v.opacity;
            if (stroke.palette == DrawingPalette::fun) {
                std::vector<Point> pts;
                pts.reserve(v.points.size());
                for (const QPointF& q : v.points) pts.push_back({q.x(), q.y()});
                for (const DrawingDot& dot : funPaletteDots(pts, 3 * sw))
                    drawDot(p, {dot.center.x, dot.center.y}, dot.radius, dot.color, o);
                continue;
            }
            // Colours run along the points drawn so far, so they spread as the stroke grows.
            const std::size_t n = v.points.size();
            const auto colorOf = [&](std::size_t i) {
                return stroke.gradientColor(double(i - 1) / double(std::max<std::size_t>(n - 1, 1)));
            };
            // The glow's shadow: every segment's glow line in its colour, blurred together once. A
            // blur this wide hides detail finer than a third of its radius, so it is drawn and
            // blurred at that reduced scale and laid on smoothly enlarged.
            {
                const PixelRect& b = v.bounds;
                const double sigma = 4 * sw;
                const int f = std::clamp(static_cast<int>(sigma / 3), 1, 16);
                ImageSurface glowLayer((b.width + f - 1) / f, (b.height + f - 1) / f);
                if (!glowLayer.isNull()) {
                    {
                        QPainter g(&glowLayer.qimage());
                        glowLayer.preparePainter(g);
                        g.scale(1.0 / f, 1.0 / f);
                        g.translate(-b.x, -b.y);
                        for (std::size_t i = 1; i < v.points.size(); ++i) {
                            g.setPen(QPen(rgbAt(colorOf(i), 0.35 * o * 0.6 * o), 3 * sw, Qt::SolidLine,
                                          Qt::RoundCap));
                            g.drawLine(v.points[i - 1], v.points[i]);
                        }
                    }
                    const Image small = glowLayer.finish();
                    const QImage pixels =
                        small.gaussianBlurred(sigma / f).cropped(small.extent()).rendered().toQImage();
                    if (!pixels.isNull())
                        p.drawImage(QRectF(b.x, b.y, double(pixels.width()) * f, double(pixels.height()) * f),
                                    pixels);
                }
            }
            for (std::size_t i = 1; i < v.points.size(); ++i) {
                const DrawingStroke::Rgb c = colorOf(i);
                p.setPen(QPen(rgbAt(c, 0.35 * o), 3 * sw, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(v.points[i - 1], v.points[i]);
                p.setPen(QPen(rgbAt(c, 0.9 * o), sw, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(v.points[i - 1], v.points[i]);
            }
        }
    }
    return surface.finish();
}

}  // namespace zelvo
