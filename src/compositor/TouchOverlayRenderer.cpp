#include "compositor/TouchOverlayRenderer.h"

#include "compositor/OverlayBounds.h"
#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/ParallelRows.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelvo {

namespace {

constexpr double kFadeIn = 0.08;
constexpr double kGrowIn = 0.12;
constexpr int kTrailSamples = 24;

QColor colorAt(const CodableColor& c, double alpha) { return toQColor({c.red, c.green, c.blue, alpha}); }

// A finger's disc and its outline, each drawn once per look at full opacity and blitted with the
// opacity of the moment: antialiased circles are what a frame with many fingers spends its time on.
// One small cache per drawing thread, so nothing is locked.
class DotPictures {
public:
    enum class Part { fill, ring };

    const QImage& picture(Part part, double radius, double lineWidth, const CodableColor& c) {
        // Eighths of a pixel keep a growing disc smooth.
        const Key key{part, int(std::lround(radius * 8)), int(std::lround(lineWidth * 8)),
                      colorAt(c, 1).rgba()};
        for (const auto& [k, image] : entries_)
            if (k == key) return image;
        if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
        const double r = key.radius / 8.0, w = key.lineWidth / 8.0;
        const int side = int(std::ceil(2 * (r + w / 2))) + 4;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QPointF centre(side / 2.0, side / 2.0);
            if (part == Part::fill) {
                p.setPen(Qt::NoPen);
                p.setBrush(colorAt(c, 1));
            } else {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(colorAt(c, 1), w));
            }
            p.drawEllipse(centre, r, r);
        }
        entries_.emplace_back(key, std::move(image));
        return entries_.back().second;
    }

private:
    struct Key {
        Part part;
        int radius;
        int lineWidth;
        QRgb rgb;
        bool operator==(const Key&) const = default;
    };
    static constexpr std::size_t kCapacity = 64;
    std::vector<std::pair<Key, QImage>> entries_;
};

// Antialiased round-capped segments of one colour blended over premultiplied pixels. A frame's
// trails are thousands of short strokes; through QPainter each costs a stroker, a rasterisation
// and often a hand-off to its thread pool.
class SegmentBlender {
public:
    // The pixels are taken once here: QImage's own accessors are not for several threads at once.
    SegmentBlender(QImage& image, QRgb rgb)
        : bits_(image.bits()),
          stride_(image.bytesPerLine()),
          width_(image.width()),
          height_(image.height()),
          rgb_(rgb | 0xff000000u) {}

    void add(QPointF a, QPointF b, double width, double alpha) {
        if (width > 0 && alpha > 0) segments_.push_back({a, b, width / 2, alpha});
    }
    // Stripes of rows in parallel, each blending every segment in the order added.
    void draw() const {
        pixels::parallelRows(height_, width_, [this](int begin, int end) {
            for (const Segment& s : segments_) blend(s, begin, end);
        });
    }

private:
    struct Segment {
        QPointF a, b;
        double radius, alpha;
    };

    // Coverage falls off over the pixel at the stroke's edge.
    void blend(const Segment& s, int begin, int end) const {
        const QPointF a = s.a, b = s.b;
        const double r = s.radius, reach = r + 0.5, core = r - 0.5, peak = std::min(1.0, 2 * r);
        const int top = std::max(begin, int(std::floor(std::min(a.y(), b.y()) - reach)));
        const int bottom = std::min(end - 1, int(std::ceil(std::max(a.y(), b.y()) + reach)));
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), length2 = dx * dx + dy * dy;
        const double inverse = length2 > 1e-12 ? 1 / length2 : 0;
        const double length = std::sqrt(length2);
        for (int y = top; y <= bottom; ++y) {
            const double py = y + 0.5;
            const auto [lo, hi] = rowSpan(a, b, length, reach, py);
            const int x0 = std::max(0, int(std::ceil(lo - 0.5)));
            const int x1 = std::min(width_ - 1, int(std::floor(hi - 0.5)));
            auto* row = reinterpret_cast<QRgb*>(bits_ + qsizetype(y) * stride_);
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5;
                const double t = std::clamp(((px - a.x()) * dx + (py - a.y()) * dy) * inverse, 0.0, 1.0);
                const double qx = a.x() + t * dx - px, qy = a.y() + t * dy - py, d2 = qx * qx + qy * qy;
                if (d2 >= reach * reach) continue;
                const double cover = core > 0 && d2 <= core * core ? 1 : std::min(reach - std::sqrt(d2), 1.0);
                // Non-negative, so adding a half and truncating rounds as lround does, without a call.
                const auto a8 = static_cast<unsigned>(s.alpha * std::min(cover, peak) * 255 + 0.5);
                if (a8 == 0) continue;
                row[x] = byteMul(rgb_, a8) + byteMul(row[x], 255 - a8);
            }
        }
    }

private:
    // Where the row at `py` lies within `reach` of the segment: a span, as the capsule is convex.
    static std::pair<double, double> rowSpan(QPointF a, QPointF b, double length, double reach, double py) {
        double lo = INFINITY, hi = -INFINITY;
        for (const QPointF c : {a, b}) {
            const double h2 = reach * reach - (py - c.y()) * (py - c.y());
            if (h2 < 0) continue;
            const double h = std::sqrt(h2);
            lo = std::min(lo, c.x() - h);
            hi = std::max(hi, c.x() + h);
        }
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), ey = py - a.y();
        if (length < 1e-9) return {lo, hi};
        // Between the ends: near the line, and across from the segment rather than beyond an end.
        double from = -INFINITY, to = INFINITY;
        const auto within = [&](double x1, double x2) {
            from = std::max(from, std::min(x1, x2));
            to = std::min(to, std::max(x1, x2));
        };
        if (std::abs(dy) > 1e-12)
            within(a.x() + (dx * ey - reach * length) / dy, a.x() + (dx * ey + reach * length) / dy);
        else if (std::abs(dx * ey) > reach * length)
            return {lo, hi};
        if (std::abs(dx) > 1e-12)
            within(a.x() - ey * dy / dx, a.x() + (length * length - ey * dy) / dx);
        else if (ey * dy < 0 || ey * dy > length * length)
            return {lo, hi};
        if (from <= to) {
            lo = std::min(lo, from);
            hi = std::max(hi, to);
        }
        return {lo, hi};
    }

    // Each channel of `x` times a / 255, two channels at a time.
    static QRgb byteMul(QRgb x, unsigned a) {
        QRgb t = (x & 0xff00ffu) * a;
        t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
        x = ((x >> 8) & 0xff00ffu) * a;
        x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
        return x | t;
    }

    uchar* bits_;
    qsizetype stride_;
    int width_, height_;
    QRgb rgb_;
    std::vector<Segment> segments_;
};

void drawDot(QPainter& p, const QImage& picture, QPointF centre, double opacity) {
    if (opacity <= 0) return;
    p.setOpacity(std::min(opacity, 1.0));
    p.drawImage(centre - QPointF(picture.width() / 2.0, picture.height() / 2.0), picture);
    p.setOpacity(1);
}

}  // namespace

bool isTouchGestureActive(const TouchGesture& g, double time) {
    return g.startTime <= time && time <= g.startTime + g.duration + kTouchFadeOut;
}

TouchGestureState touchGestureState(const TouchGesture& g, const TouchVisualizationSettings& settings,
                                    double time) {
    TouchGestureState s;
    const double e = time - g.startTime, d = g.duration;
    s.local = std::min(d, e);
    s.progress = d > 0 ? std::clamp(e / d, 0.0, 1.0) : 1;
    s.afterEnd = std::max(e - d, 0.0);
    const double fadeOut = std::max(1 - s.afterEnd / kTouchFadeOut, 0.0);
    s.opacity = settings.color.alpha;
    if (e < kFadeIn) s.opacity *= e / kFadeIn;
    if (s.afterEnd > 0) s.opacity *= fadeOut;
    switch (g.kind) {
        case TouchGestureKind::tap:
        case TouchGestureKind::doubleTap:
            s.discScale = e < kGrowIn ? 0.7 + 0.3 * e / kGrowIn : 1;
            break;
        case TouchGestureKind::longPress:
            s.discScale = 1 + settings.longPressGrowth * touchEase(s.progress);
            break;
        default:
            s.discScale = 1;
    }
    s.trailWindow = s.afterEnd > 0 ? settings.trailDuration * fadeOut : settings.trailDuration;
    return s;
}

namespace {

struct Finger {
    QPointF center;
    std::vector<std::pair<QPointF, double>> trail;  // mapped samples, oldest first, with ages
};
struct Active {
    const TouchGesture* gesture;
    TouchGestureState state;
    std::vector<Finger> fingers;
};

// The gestures on screen at a time, in frame pixels, and the pixels they can touch.
struct TouchScene {
    std::vector<Active> active;
    PixelRect bounds;
    double r0 = 0, lineW = 0, trailW = 0;
};

TouchScene sceneAt(std::span<const TouchGesture> gestures, const TouchVisualizationSettings& settings,
                   double time, const Rect& area, Size frameSize) {
    TouchScene scene;
    if (!settings.isVisible || gestures.empty()) return scene;
    const double s = frameSize.height / 1080;
    scene.r0 = s * settings.size * 0.5;
    scene.lineW = s * settings.strokeWidth;
    scene.trailW = s * settings.trailWidth;
    const auto map = [&](Point p) {
        return QPointF(area.x() + p.x * area.width(), area.y() + p.y * area.height());
    };
    // The drawing only covers what it touches, so frames with a small gesture stay cheap.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const auto include = [&](QPointF p) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    };
    for (const TouchGesture& g : gestures) {
        if (!isTouchGestureActive(g, time)) continue;
        Active a{&g, touchGestureState(g, settings, time), {}};
        if (a.state.opacity <= 0.01 || g.fingers.empty()) continue;
        for (const TouchFinger& f : g.fingers) {
            Finger finger{map(f.position(a.state.local)), {}};
            include(finger.center);
            if (settings.trailEnabled && f.path.size() >= 2)
                for (const auto& [p, age] : f.trail(a.state.local, a.state.trailWindow, kTrailSamples)) {
                    finger.trail.emplace_back(map(p), age);
                    include(finger.trail.back().first);
                }
            a.fingers.push_back(std::move(finger));
        }
        scene.active.push_back(std::move(a));
    }
    if (scene.active.empty()) return scene;
    double reach = scene.r0 * 2.8;
    for (const Active& a : scene.active) reach = std::max(reach, scene.r0 * a.state.discScale);
    reach = std::max(reach, scene.trailW / 2) + scene.lineW + 2;
    scene.bounds = overlayPixelBounds(minX, minY, maxX, maxY, reach, frameSize);
    return scene;
}

// Draws the scene over `target`, whose pixels are the scene's bounds.
void paintScene(const TouchScene& scene, const TouchVisualizationSettings& settings, QImage& target) {
    const CodableColor& c = settings.color;
    const QPointF shift(scene.bounds.x, scene.bounds.y);
    {
        // Every part has the one colour, so the trails drawn first blend as they would in turn.
        SegmentBlender trails(target, colorAt(c, 1).rgb());
        for (const Active& a : scene.active) {
            for (const Finger& f : a.fingers) {
                for (std::size_t i = 1; i < f.trail.size(); ++i) {
                    const double age = f.trail[i].second;
                    const double fade =
                        settings.trailDuration > 0 ? std::min(age / settings.trailDuration, 1.0) : 1;
                    const double segmentAlpha = 0.7 * a.state.opacity * (1 - fade);
                    if (segmentAlpha <= 0.01) continue;
                    trails.add(f.trail[i - 1].first - shift, f.trail[i].first - shift,
                               scene.trailW * (0.75 * (1 - fade) + 0.25), segmentAlpha);
                }
            }
        }
        trails.draw();
    }
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-shift);
    thread_local DotPictures dots;
    for (const Active& a : scene.active) {
        const double alpha = a.state.opacity;
        for (const Finger& f : a.fingers) {
            const double r = scene.r0 * a.state.discScale;
            drawDot(p, dots.picture(DotPictures::Part::fill, r, 0, c), f.center, settings.fillOpacity * alpha);
            if (scene.lineW > 0)
                drawDot(p, dots.picture(DotPictures::Part::ring, r, scene.lineW, c), f.center, alpha);
            if (!settings.showRipple) continue;
            // Ripples keep their own size and strength, unaffected by the disc's growth and fades.
            for (double fr : TouchGesture::rippleFractions(a.gesture->kind, a.state.progress, a.state.afterEnd))
                drawDot(p, dots.picture(DotPictures::Part::ring, scene.r0 * (1 + 1.8 * fr), scene.lineW, c),
                        f.center, 0.9 * c.alpha * (1 - fr));
        }
    }
}

}  // namespace

Image renderTouchGestures(std::span<const TouchGesture> gestures, const TouchVisualizationSettings& settings,
                          double time, const Rect& area, Size frameSize) {
    const TouchScene scene = sceneAt(gestures, settings, time, area, frameSize);
    if (scene.bounds.isEmpty()) return {};
    ImageSurface surface(scene.bounds.width, scene.bounds.height, {double(scene.bounds.x), double(scene.bounds.y)});
    if (surface.isNull()) return {};
    paintScene(scene, settings, surface.qimage());
    return surface.finish();
}

void drawTouchGestures(std::span<const TouchGesture> gestures, const TouchVisualizationSettings& settings,
                       double time, const Rect& area, Size frameSize, PixelBuffer& frame) {
    TouchScene scene = sceneAt(gestures, settings, time, area, frameSize);
    PixelRect& b = scene.bounds;
    b.width = std::min(b.width, frame.width() - b.x);
    b.height = std::min(b.height, frame.height() - b.y);
    if (b.isEmpty()) return;
    // Source-over is associative, so the parts drawn straight onto the frame give what a layer of
    // them composed onto it would, without a layer the size of the gestures' bounds to clear and
    // blend.
    QImage view(frame.row(b.y) + std::size_t(b.x) * 4, b.width, b.height, qsizetype(frame.bytesPerRow()),
                QImage::Format_ARGB32_Premultiplied);
    paintScene(scene, settings, view);
}

}  // namespace zelvo
