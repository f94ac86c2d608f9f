#include "compositor/CursorRenderer.h"

#include "compositor/MemoCache.h"

#include "platform/core/Log.h"
#include "platform/image/Drawing.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/SymbolGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <string_view>

namespace zelvo {

namespace {

QColor qcolor(const CodableColor& c) { return toQColor({c.red, c.green, c.blue, c.alpha}); }

struct Picture {
    Image image;
    Point hotspot;
};

// Cast by everything drawn into the cursor's bitmap: black, down and to the right.
const Shadow kCursorShadow{Color::black().withAlpha(0.6), 2, {1, 1}};

double cursorMargin(double f) { return std::max(0.3 * f, 6.0); }

Picture drawVector(const CursorVariant& v, double f) {
    const double g = cursorMargin(f);
    const bool beam = v.kind == CursorVariantKind::vectorIBeam;
    const double w = beam ? 0.6 * f : f, h = beam ? 1.2 * f : 1.45 * f;
    const int bw = int(std::ceil(2 * g + w)), bh = int(std::ceil(2 * g + h));
    ImageSurface surface(bw, bh);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        if (beam) {
            const double lw = std::max(0.08 * f, 1.5), k = g + w / 2, top = g, bottom = g + h, s = 0.175 * f;
            const auto segments = [&](const QColor& colour, double width) {
                p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(k - s, top), QPointF(k + s, top));
                p.drawLine(QPointF(k, top), QPointF(k, bottom));
                p.drawLine(QPointF(k - s, bottom), QPointF(k + s, bottom));
            };
            segments(qcolor(v.strokeColor), lw + 2);
            segments(qcolor(v.fillColor), lw);
        } else {
            const double u = f, vv = 1.45 * f;
            // Upward polygon of the arrow, tip at the top left, turned to screen rows.
            const std::pair<double, double> points[] = {{0.12, 1},   {0, 0.2},     {0.28, 0.38}, {0.47, 0},
                                                        {0.67, 0.1}, {0.48, 0.45}, {0.8, 0.45}};
            QPainterPath path;
            for (std::size_t i = 0; i < std::size(points); ++i) {
                const QPointF q(g + points[i].first * u, g + vv - points[i].second * vv);
                i == 0 ? path.moveTo(q) : path.lineTo(q);
            }
            path.closeSubpath();
            p.setPen(
                QPen(qcolor(v.strokeColor), f * v.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(qcolor(v.fillColor));
            p.drawPath(path);
        }
    }
    const Image drawing = surface.finish();
    const Image shadowed = withShadow(drawing, kCursorShadow);
    const Point hotspot = beam ? Point{g + w / 2, g + h / 2} : Point{g + 0.12 * f, g};
    return {shadowed, hotspot};
}

// The symbol a variant shows: the hands by their kinds, symbol variants by name.
std::string_view symbolName(const CursorVariant& v) {
    switch (v.kind) {
        case CursorVariantKind::vectorHand:
            return "hand.point.up.fill";
        case CursorVariantKind::vectorGrab:
            return "hand.raised.fill";
        case CursorVariantKind::sfSymbol:
            return v.sfSymbolName ? std::string_view(*v.sfSymbolName) : "cursorarrow";
        default:
            return {};
    }
}

// A template glyph in `colour`, its top-left corner at `at` in a fresh width x height bitmap.
Image tinted(const Image& glyph, const QColor& colour, QPointF at, int width, int height) {
    ImageSurface surface(width, height);
    if (surface.isNull()) return {};
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.drawImage(at, glyph.toQImage());
        // Only the glyph takes the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRectF(at, QSizeF(glyph.extent().width(), glyph.extent().height())), colour);
    }
    return surface.finish();
}

// The glyph in the fill colour over the same symbol six points larger in the stroke colour, both
// casting the shadow. Corners are given from the bitmap's bottom edge, as the glyphs sit on it.
Picture drawSymbol(const CursorVariant& v, double f) {
    const std::string_view name = symbolName(v);
    const Image glyph = symbolTemplate(name, f, FontFaceWeight::Medium);
    const double w = glyph.extent().width(), h = glyph.extent().height();
    if (glyph.isEmpty() || !(w > 0 && h > 0)) return {};
    const double g = cursorMargin(f);
    const int bw = int(std::ceil(2 * g + w)), bh = int(std::ceil(2 * g + h));
    Image picture = withShadow(tinted(glyph, qcolor(v.fillColor), {g, bh - g - h}, bw, bh), kCursorShadow);
    const Image outline = symbolTemplate(name, f + 6, FontFaceWeight::Medium);
    if (!outline.isEmpty()) {
        const QPointF corner(g - 3, bh - (g - 3) - outline.extent().height());
        const Image ring = withShadow(tinted(outline, qcolor(v.strokeColor), corner, bw, bh), kCursorShadow);
        picture = picture.composited(ring);
    }
    return {picture.cropped({0, 0, double(bw), double(bh)}), {g + w / 2, bh - g - h / 2}};
}

}  // namespace

namespace {

Image drawCursorPicture(const CursorVariant& variant, double f);

}  // namespace

Image renderCursorPicture(const CursorVariant& variant, double frameHeight, double scale) {
    const double f = scale * 20 * std::min(frameHeight / 1080, 2.0);
    // The picture depends on the variant and its size alone: drawn once, reused every frame.
    struct Key {
        CursorVariant variant;
        double f;
        bool operator==(const Key&) const = default;
    };
    static MemoCache<Key, Image> pictures;
    return pictures.get({variant, f}, [&] { return drawCursorPicture(variant, f); });
}

namespace {

Image drawCursorPicture(const CursorVariant& variant, double f) {
    if (!(f > 0)) return {};
    if (variant.kind == CursorVariantKind::custom) {
        if (!variant.customImageData) return {};
        Image decoded;
        try {
            decoded = decodeImage(variant.customImageData->bytes());
        } catch (const std::exception&) {
            return {};
        }
        const Rect e = decoded.extent();
        if (e.isEmpty()) return {};
        const double s = std::ceil(1.5 * f);
        return decoded.transformed(AffineTransform::scale(s / e.width(), s / e.height()))
            .translated(-s / 2, -s / 2);
    }
    const bool vector =
        variant.kind == CursorVariantKind::vectorArrow || variant.kind == CursorVariantKind::vectorIBeam;
    const Picture p = vector ? drawVector(variant, f) : drawSymbol(variant, f);
    if (p.image.isEmpty()) return {};
    return p.image.translated(-p.hotspot.x, -p.hotspot.y);
}

}  // namespace

bool cursorShownWhileResting(std::span<const CursorEvent> events, std::size_t i, double t, double timeout) {
    const CursorEvent& e = events[i];
    double rest = e.timestamp;
    const double bound = t - timeout - 0.5;
    for (std::size_t j = i + 1; j-- > 0;) {
        if (events[j].timestamp < bound) break;
        if (std::abs(events[j].position.x - e.position.x) > 0.002 ||
            std::abs(events[j].position.y - e.position.y) > 0.002) {
            rest = events[std::min(i, j + 1)].timestamp;
            break;
        }
        if (j == 0) {
            rest = events[0].timestamp;
            break;
        }
    }
    return !(t - rest > timeout);
}

namespace {

bool hasPosition(const CursorEvent& e) { return !(e.position.x == -1 && e.position.y == -1); }

// The events just before and after `time`, when both have positions; times of samples without one
// would otherwise read as a jump to the corner.
std::optional<std::pair<std::size_t, std::size_t>> neighbours(std::span<const CursorEvent> events, double t) {
    if (events.size() < 2) return std::nullopt;
    const auto i = lastIndexAtOrBefore(events, t);
    if (!i || *i + 1 >= events.size()) return std::nullopt;
    const CursorEvent& a = events[*i];
    const CursorEvent& b = events[*i + 1];
    const double dt = b.timestamp - a.timestamp;
    if (!(dt > 0 && dt < 0.5) || !hasPosition(a) || !hasPosition(b)) return std::nullopt;
    return std::pair{*i, *i + 1};
}

Point mapped(const Rect& area, Point p) {
    return {area.minX() + p.x * area.width(), area.minY() + p.y * area.height()};
}

}  // namespace

double cursorVelocity(std::span<const CursorEvent> events, double t) {
    const auto n = neighbours(events, t);
    if (!n) return 0;
    const CursorEvent& a = events[n->first];
    const CursorEvent& b = events[n->second];
    const double d = std::hypot(b.position.x - a.position.x, b.position.y - a.position.y);
    return std::min(d / (b.timestamp - a.timestamp) * 0.3, 1.0);
}

double cursorDirection(std::span<const CursorEvent> events, double t, const Rect& area) {
    const auto n = neighbours(events, t);
    if (!n) return 0;
    const Point a = mapped(area, events[n->first].position);
    const Point b = mapped(area, events[n->second].position);
    return std::atan2(b.y - a.y, b.x - a.x);
}

Image renderTouchCursor(std::span<const CursorEvent> events, const TouchVisualizationSettings& touch,
                        double t, const Rect& area, Size renderSize) {
    const auto index = lastIndexAtOrBefore(events, t);
    if (!index) return {};
    const std::size_t i = *index;
    const CursorEvent& e = events[i];
    if (!hasPosition(e)) return {};
    const double s = renderSize.height / 1080;
    const double a = touch.color.alpha;
    const auto colour = [&](double alpha) {
        return toQColor({touch.color.red, touch.color.green, touch.color.blue, std::clamp(alpha, 0.0, 1.0)});
    };
    using Kind = CursorEvent::EventType::Kind;

    // The press still held: walk back over moves, scrolls and right clicks to a left press; a release
    // first means the button is up.
    std::optional<std::size_t> press;
    if (touch.trailEnabled) {
        for (std::size_t j = i + 1; j-- > 0;) {
            const Kind k = events[j].type.kind;
            if (k == Kind::leftRelease) break;
            if (k == Kind::leftClick || k == Kind::doubleClick) {
                press = j;
                break;
            }
        }
    }
    std::size_t p = i;
    if (press) {
        p = *press;
        while (p > 0 && events[p - 1].timestamp >= events[*press].timestamp) --p;
    }

    const double r = s * touch.size * 0.5;
    const Point c = mapped(area, e.position);
    const CursorEvent* click = touch.showRipple ? lastClick(events, t, 0.4) : nullptr;
    const double q = click ? (t - click->timestamp) / 0.4 : 0;
    const bool ripple = click && q > 0 && q < 1;

    // Only the area the drawing can reach is allocated, not the whole frame.
    double reach = r * (ripple ? 1 + 1.8 * q : 1) + s * std::max(touch.strokeWidth, 0.0) + 2;
    Rect bounds{c.x - reach, c.y - reach, 2 * reach, 2 * reach};
    for (std::size_t k = p; k < i; ++k) {
        if (!hasPosition(events[k])) continue;
        const Point m = mapped(area, events[k].position);
        const double w = s * touch.trailWidth + 2;
        bounds = bounds.unionWith({m.x - w, m.y - w, 2 * w, 2 * w});
    }
    bounds = bounds.intersection({0, 0, renderSize.width, renderSize.height});
    if (bounds.isEmpty()) return {};
    const int x0 = static_cast<int>(std::floor(bounds.minX())),
              y0 = static_cast<int>(std::floor(bounds.minY()));
    ImageSurface surface(static_cast<int>(std::ceil(bounds.maxX())) - x0,
                         static_cast<int>(std::ceil(bounds.maxY())) - y0, {double(x0), double(y0)});
    if (surface.isNull()) return {};
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        painter.translate(-x0, -y0);
        if (p < i) {
            const double n = double(i - p);
            for (std::size_t k = 1; k <= i - p; ++k) {
                const CursorEvent& from = events[p + k - 1];
                const CursorEvent& to = events[p + k];
                const double f = double(k) / n;
                if (!(a * 0.7 * f > 0.01) || !hasPosition(from) || !hasPosition(to)) continue;
                const Point m0 = mapped(area, from.position), m1 = mapped(area, to.position);
                painter.setPen(QPen(colour(a * 0.7 * f), s * touch.trailWidth * (0.75 * f + 0.25),
                                    Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawLine(QPointF(m0.x, m0.y), QPointF(m1.x, m1.y));
            }
        }
        if (ripple) {
            const double rr = r * (1 + 1.8 * q);
            painter.setPen(QPen(colour(a * 0.9 * (1 - q)), s * touch.strokeWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(c.x, c.y), rr, rr);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(a * touch.fillOpacity));
        painter.drawEllipse(QPointF(c.x, c.y), r, r);
        painter.setPen(QPen(colour(a), s * touch.strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(c.x, c.y), r, r);
    }
    return surface.finish();
}

namespace {

// Where the first event lands, written once per event list rather than for every frame that shows
// it: an export renders thousands of frames from one list.
void logFirstEvent(std::span<const CursorEvent> events, Point pos, const Rect& area, Size renderSize) {
    // The list's storage and first event: a list freed and another made in its place is told apart
    // unless it starts alike.
    struct Key {
        const CursorEvent* data = nullptr;
        std::size_t size = 0;
        double start = 0;
        Point first;
        bool operator==(const Key&) const = default;
    };
    static std::mutex lock;
    static std::array<Key, 16> recent;
    static std::size_t next = 0;
    {
        const Key key{events.data(), events.size(), events.front().timestamp, events.front().position};
        std::lock_guard guard(lock);
        if (std::find(recent.begin(), recent.end(), key) != recent.end()) return;
        recent[next++ % recent.size()] = key;
    }
    // The area as a rectangle with its origin at the frame's bottom left, y up.
    char line[256];
    std::snprintf(line, sizeof line,
                  "[Compositor] renderCursor: screenFrame=(%.0f,%.0f,%.0f,%.0f) renderSize=%.0fx%.0f "
                  "pos=(%.3f,%.3f)",
                  area.minX(), renderSize.height - area.maxY(), area.width(), area.height(), renderSize.width,
                  renderSize.height, pos.x, pos.y);
    log(std::string_view(line));
}

}  // namespace

namespace {

enum class ClickEffect { none, spotlight, ripple, arrowFlash, dot };

ClickEffect clickEffectNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, ClickEffect> kEffects[] = {
        {"Spotlight", ClickEffect::spotlight},
        {"Ripple", ClickEffect::ripple},
        {"Arrow Flash", ClickEffect::arrowFlash},
        {"Dot", ClickEffect::dot},
    };
    for (const auto& [title, effect] : kEffects)
        if (title == name) return effect;
    return ClickEffect::none;
}

// The effect at progress q (0 at the click, 1 when it is over), `s` pixels for a point at cursor
// scale 1 on a 1080-point canvas, `k` pixels a point.
struct EffectDrawing {
    ClickEffect effect;
    double q, s, k;

    // Whether anything of it is to be seen.
    bool shows() const {
        switch (effect) {
            case ClickEffect::spotlight: return q > 0 && q < 1;
            case ClickEffect::ripple: return q < 1;
            case ClickEffect::arrowFlash: return 1 - 2.5 * q > 0;
            case ClickEffect::dot: return q > 0 && q < 1;
            case ClickEffect::none: break;
        }
        return false;
    }

    // How far from its centre it can reach.
    double reach() const {
        switch (effect) {
            case ClickEffect::spotlight: return 40 * s * (1 + 0.5 * q);
            case ClickEffect::ripple: return 10 * k + 50 * s + 2 * s;
            case ClickEffect::arrowFlash: return 28 * s;
            case ClickEffect::dot: return 6 * s;
            case ClickEffect::none: break;
        }
        return 0;
    }

    void draw(QPainter& p, QPointF c) const {
        const auto white = [](double alpha) { return QColor::fromRgbF(1, 1, 1, float(std::clamp(alpha, 0.0, 1.0))); };
        switch (effect) {
            case ClickEffect::spotlight: {
                const double a = q < 0.3 ? q / 0.3 : 1 - (q - 0.3) / 0.7;
                const double r = reach();
                QRadialGradient glow(c, r);
                glow.setColorAt(0, white(0.6 * a));
                glow.setColorAt(0.5, white(0.15 * a));
                glow.setColorAt(1, white(0));
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(c, r, r);
                break;
            }
            case ClickEffect::ripple:
                // The second ring starts 0.12 of the way later and lies above the first.
                for (const int i : {0, 1}) {
                    const double ring = std::clamp((q - 0.12 * i) / (1 - 0.12 * i), 0.0, 1.0);
                    const double r = 10 * k + 50 * s * ring;
                    p.setPen(QPen(white(0.7 * std::max(0.0, 1 - ring)), 2 * s, Qt::SolidLine, Qt::FlatCap,
                                  Qt::MiterJoin));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(c, r, r);
                }
                break;
            case ClickEffect::dot: {
                const double r = 6 * s * std::min(q / 0.2, 1.0);
                p.setPen(Qt::NoPen);
                p.setBrush(white(q < 0.2 ? 1 : std::max(0.0, 1 - (q - 0.2) / 0.8)));
                p.drawEllipse(c, r, r);
                break;
            }
            case ClickEffect::arrowFlash: {
                // An arrow with rays: the pointer glyph, and three short strokes off its tip.
                const double size = 28 * s, alpha = std::max(0.0, 1 - 2.5 * q);
                if (!(alpha > 0)) break;
                const Image arrow = symbolTemplate("cursorarrow", size * 0.8);
                const QPointF corner(c.x() - size * 0.15, c.y() - size * 0.25);
                if (!arrow.isEmpty()) {
                    QImage glyph = arrow.toQImage().copy();
                    QPainter tint(&glyph);
                    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    tint.fillRect(glyph.rect(), white(alpha));
                    tint.end();
                    p.drawImage(corner, glyph);
                }
                p.setPen(QPen(white(alpha), std::max(size * 0.07, 1.0), Qt::SolidLine, Qt::RoundCap));
                for (const double angle : {-150.0, -110.0, 160.0}) {
                    const double a = angle * std::numbers::pi / 180;
                    const QPointF d(std::cos(a), std::sin(a));
                    p.drawLine(corner + d * size * 0.12, corner + d * size * 0.32);
                }
                break;
            }
            case ClickEffect::none: break;
        }
    }
};

std::optional<EffectDrawing> effectAt(std::span<const CursorEvent> events, const CursorSettings& settings, double t,
                                      Size renderSize, double pointScale) {
    const ClickEffect effect = clickEffectNamed(settings.clickEffect);
    if (effect == ClickEffect::none) return std::nullopt;
    const CursorEvent* click = lastClick(events, t, kClickEffectDuration);
    if (!click) return std::nullopt;
    const double q = std::clamp((t - click->timestamp) / kClickEffectDuration, 0.0, 1.0);
    const EffectDrawing drawing{effect, q, settings.scale * renderSize.height / 1080, pointScale};
    if (!drawing.shows()) return std::nullopt;
    return drawing;
}

}  // namespace

std::optional<Rect> clickEffectBounds(std::span<const CursorEvent> events, const CursorSettings& settings, double t,
                                      Point at, Size renderSize, double pointScale) {
    const auto drawing = effectAt(events, settings, t, renderSize, pointScale);
    if (!drawing) return std::nullopt;
    const double r = drawing->reach() + 2;
    return Rect{at.x - r, at.y - r, 2 * r, 2 * r};
}

Image renderClickEffect(std::span<const CursorEvent> events, const CursorSettings& settings, double t, Point at,
                        Size renderSize, double pointScale) {
    const auto drawing = effectAt(events, settings, t, renderSize, pointScale);
    const auto bounds = clickEffectBounds(events, settings, t, at, renderSize, pointScale);
    if (!drawing || !bounds) return {};
    const Rect area = bounds->intersection({0, 0, renderSize.width, renderSize.height});
    if (area.isEmpty()) return {};
    const int x0 = int(std::floor(area.minX())), y0 = int(std::floor(area.minY()));
    ImageSurface surface(int(std::ceil(area.maxX())) - x0, int(std::ceil(area.maxY())) - y0,
                         {double(x0), double(y0)});
    if (surface.isNull()) return {};
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        painter.translate(-x0, -y0);
        drawing->draw(painter, {at.x, at.y});
    }
    return surface.finish();
}

std::optional<Point> cursorPoint(std::span<const CursorEvent> events, const CursorSettings& settings, double t,
                                 const Rect& area) {
    if (events.empty() || settings.touchCursorMode) return std::nullopt;
    const auto index = lastIndexAtOrBefore(events, t);
    if (!index) return std::nullopt;
    const CursorEvent& e = events[*index];
    if (e.position.x == -1 && e.position.y == -1) return std::nullopt;  // no position was recorded
    if (settings.hideIfNotMoving && !cursorShownWhileResting(events, *index, t, settings.hideIfNotMovingTimeout))
        return std::nullopt;
    return Point{area.minX() + e.position.x * area.width(), area.minY() + e.position.y * area.height()};
}

Image renderCursor(std::span<const CursorEvent> events, const CursorSettings& settings, double t,
                   const Rect& area, Size renderSize, const CursorLook& look) {
    if (events.empty()) return {};
    if (settings.touchCursorMode) return renderTouchCursor(events, look.touch, t, area, renderSize);
    const std::optional<Point> at = cursorPoint(events, settings, t, area);
    if (!at) return {};
    const CursorEvent& e = events[*lastIndexAtOrBefore(events, t)];
    const Point p = *at;
    if (e.timestamp == events.front().timestamp) logFirstEvent(events, e.position, area, renderSize);
    const CursorShape shape = settings.alwaysUsePointerCursor ? CursorShape::arrow : e.cursorShape;
    const CursorVariant& variant = settings.activeSet().variant(shape);
    Image picture = renderCursorPicture(variant, renderSize.height, settings.scale);
    // Fast motion smears the cursor along its path; a custom picture is never blurred.
    if (look.motionBlur > 0 && variant.kind != CursorVariantKind::custom && !picture.isEmpty()) {
        const double v = cursorVelocity(events, t);
        const double r = std::min(renderSize.height / 1080 * look.motionBlur * 15 * v, 50.0);
        if (r > 0.5) {
            picture = picture.motionBlurred(r, cursorDirection(events, t, area));
            if (v > 0.4) picture = picture.gaussianBlurred(std::min(2 * v, 3.0));
        }
    }
    picture = picture.translated(p.x, p.y);
    // The click effect lies under the cursor.
    if (look.clickEffectPointScale) {
        const Image effect = renderClickEffect(events, settings, t, p, renderSize, *look.clickEffectPointScale);
        if (!effect.isEmpty()) return picture.isEmpty() ? effect : picture.composited(effect);
    }
    return picture;
}

}  // namespace zelvo
