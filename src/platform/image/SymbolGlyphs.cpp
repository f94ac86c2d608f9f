#include "platform/image/SymbolGlyphs.h"

#include "platform/core/Log.h"
#include "platform/image/ImageSurface.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

namespace zelvo {
namespace {

// A glyph on the 24-unit grid: ink filled in the template, then cuts erased from it.
struct Glyph {
    std::vector<QPainterPath> ink;
    std::vector<QPainterPath> cuts;
};

using MakeGlyph = Glyph (*)(double stroke);

struct SymbolEntry {
    std::string_view name;
    std::string_view ligature;  // a Material Icons glyph, or empty for a path
    MakeGlyph path = nullptr;
};

constexpr double kCentre = 12;
constexpr double kRadius = 10;  // the live area of the grid is 2 to 22

QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath circle(double radius) {
    QPainterPath p;
    p.addEllipse(QPointF(kCentre, kCentre), radius, radius);
    return p;
}

QPainterPath line(QPointF a, QPointF b) {
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

// A circle whose outer edge lies on `radius`.
QPainterPath ring(double radius, double stroke) { return stroked(circle(radius - stroke / 2), stroke); }

QPainterPath plusSign(double halfArm, double stroke) {
    QPainterPath p = line({kCentre - halfArm, kCentre}, {kCentre + halfArm, kCentre});
    p.addPath(line({kCentre, kCentre - halfArm}, {kCentre, kCentre + halfArm}));
    return stroked(p, stroke);
}

// Four rounded corner brackets inside `box` (outer edges on the box), arms `arm` long.
QPainterPath brackets(const QRectF& box, double arm, double stroke) {
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const double bend = 2;
    QPainterPath p;
    const std::array<std::pair<QPointF, QPointF>, 4> corners{{
        {r.topLeft(), {1, 1}},
        {r.topRight(), {-1, 1}},
        {r.bottomRight(), {-1, -1}},
        {r.bottomLeft(), {1, -1}},
    }};
    for (const auto& [c, d] : corners) {
        p.moveTo(c.x(), c.y() + d.y() * arm);
        p.lineTo(c.x(), c.y() + d.y() * bend);
        p.quadTo(c, QPointF(c.x() + d.x() * bend, c.y()));
        p.lineTo(c.x() + d.x() * arm, c.y());
    }
    return stroked(p, stroke);
}

// A shaft with open arrowheads at both ends, left to right through the centre.
QPainterPath doubleArrow(double stroke) {
    const double reach = 10 - stroke / 2, head = 4.5;
    QPainterPath p = line({kCentre - reach, kCentre}, {kCentre + reach, kCentre});
    for (const double side : {-1.0, 1.0}) {
        const QPointF tip(kCentre + side * reach, kCentre);
        p.moveTo(tip.x() - side * head, kCentre - head);
        p.lineTo(tip);
        p.lineTo(tip.x() - side * head, kCentre + head);
    }
    return stroked(p, stroke);
}

Glyph circleFill(double) { return {{circle(kRadius)}, {}}; }

Glyph circleBottomHalfFilled(double stroke) {
    QPainterPath half;
    half.addRect(QRectF(kCentre - kRadius, kCentre, 2 * kRadius, kRadius));
    return {{ring(kRadius, stroke), circle(kRadius).intersected(half)}, {}};
}

Glyph circleDashed(double stroke) {
    // Twelve dashes round the ring, a little longer than the gaps between them.
    const double r = kRadius - stroke / 2;
    const double period = 2 * std::numbers::pi * r / 12 / stroke;  // in pen widths
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setDashPattern(QList<qreal>{period * 0.6, period * 0.4});
    return {{stroker.createStroke(circle(r))}, {}};
}

Glyph plus(double stroke) { return {{plusSign(kRadius - 1 - stroke / 2, stroke)}, {}}; }

Glyph plusCircle(double stroke) { return {{ring(kRadius, stroke), plusSign(4.5, stroke)}, {}}; }

Glyph plusCircleFill(double stroke) { return {{circle(kRadius)}, {plusSign(4.5, stroke)}}; }

Glyph plusRectangle(double stroke) {
    QPainterPath frame;
    const double inset = stroke / 2;
    frame.addRoundedRect(QRectF(2, 5, 20, 14).adjusted(inset, inset, -inset, -inset), 3, 3);
    return {{stroked(frame, stroke), plusSign(3.5, stroke)}, {}};
}

Glyph viewfinder(double stroke) { return {{brackets({2, 2, 20, 20}, 6, stroke)}, {}}; }

Glyph viewfinderCircle(double stroke) {
    return {{brackets({2, 2, 20, 20}, 6, stroke), ring(5.5, stroke)}, {}};
}

Glyph viewfinderCircleFill(double stroke) { return {{brackets({2, 2, 20, 20}, 6, stroke), circle(5.5)}, {}}; }

Glyph viewfinderRectangular(double stroke) { return {{brackets({2, 5, 20, 14}, 5, stroke)}, {}}; }

Glyph circleCircle(double stroke) { return {{ring(kRadius, stroke), ring(5.5, stroke)}, {}}; }

Glyph arrowLeftAndRight(double stroke) { return {{doubleArrow(stroke)}, {}}; }

Glyph arrowUpAndDown(double stroke) {
    QTransform turn;
    turn.translate(kCentre, kCentre).rotate(90).translate(-kCentre, -kCentre);
    return {{turn.map(doubleArrow(stroke))}, {}};
}

Glyph noSign(double stroke) {
    const double d = (kRadius - stroke / 2) * std::numbers::sqrt2 / 2;
    return {{ring(kRadius, stroke),
             stroked(line({kCentre - d, kCentre - d}, {kCentre + d, kCentre + d}), stroke, Qt::FlatCap)},
            {}};
}

Glyph cursorArrow(double stroke) {
    // The pointer's outline, tip at the top left, 20 units high; its joins rounded by a thin pen.
    constexpr std::array<std::pair<double, double>, 7> kOutline{
        {{0.12, 1}, {0, 0.2}, {0.28, 0.38}, {0.47, 0}, {0.67, 0.1}, {0.48, 0.45}, {0.8, 0.45}}};
    const double height = 2 * kRadius - stroke / 2, unit = height / 1.45;
    const double left = kCentre - 0.4 * unit, bottom = kCentre + height / 2;
    QPainterPath p;
    for (std::size_t i = 0; i < kOutline.size(); ++i) {
        const QPointF q(left + kOutline[i].first * unit, bottom - kOutline[i].second * height);
        i == 0 ? p.moveTo(q) : p.lineTo(q);
    }
    p.closeSubpath();
    return {{p, stroked(p, stroke / 2)}, {}};
}

// Shape pictures of the panels, for which the font has no plain filled figure.

QPainterPath closedPolygon(std::initializer_list<QPointF> corners) {
    QPainterPath p;
    for (const QPointF& corner : corners) p.elementCount() == 0 ? p.moveTo(corner) : p.lineTo(corner);
    p.closeSubpath();
    return p;
}

// A filled figure with its corners rounded by a pen of `round` units round its outline.
Glyph softened(const QPainterPath& figure, double round) { return {{figure, stroked(figure, round)}, {}}; }

Glyph rectanglePortraitFill(double) {
    QPainterPath p;
    p.addRoundedRect(QRectF(5, 2, 14, 20), 2, 2);
    return {{p}, {}};
}

Glyph octagonFill(double) {
    // Flat top and sides, the way a stop sign stands.
    const double apothem = kRadius, half = apothem * std::tan(std::numbers::pi / 8);
    return softened(closedPolygon({{kCentre - half, kCentre - apothem + 0.5},
                                   {kCentre + half, kCentre - apothem + 0.5},
                                   {kCentre + apothem - 0.5, kCentre - half},
                                   {kCentre + apothem - 0.5, kCentre + half},
                                   {kCentre + half, kCentre + apothem - 0.5},
                                   {kCentre - half, kCentre + apothem - 0.5},
                                   {kCentre - apothem + 0.5, kCentre + half},
                                   {kCentre - apothem + 0.5, kCentre - half}}),
                    1);
}

Glyph sealFill(double) {
    // A badge of twelve scallops.
    constexpr int kBumps = 12;
    QPainterPath p;
    for (int i = 0; i < 2 * kBumps; ++i) {
        const double angle = std::numbers::pi * i / kBumps - std::numbers::pi / 2;
        const double r = i % 2 == 0 ? kRadius - 0.9 : kRadius - 2.6;
        const QPointF q(kCentre + r * std::cos(angle), kCentre + r * std::sin(angle));
        i == 0 ? p.moveTo(q) : p.lineTo(q);
    }
    p.closeSubpath();
    return softened(p, 1.8);
}

Glyph triangleFill(double) { return softened(closedPolygon({{12, 3.5}, {21, 19.5}, {3, 19.5}}), 2); }

Glyph parallelogramFill(double) {
    return softened(closedPolygon({{7.5, 5.5}, {21.5, 5.5}, {16.5, 18.5}, {2.5, 18.5}}), 1);
}

QPainterPath rhombus(double inset) {
    return closedPolygon({{kCentre, 2 + inset}, {22 - inset, kCentre}, {kCentre, 22 - inset}, {2 + inset, kCentre}});
}

Glyph diamondFill(double) { return softened(rhombus(0.75), 1.5); }

Glyph diamond(double stroke) { return {{stroked(rhombus(stroke / 2 + 0.5), stroke)}, {}}; }

Glyph ovalFill(double) {
    QPainterPath p;
    p.addEllipse(QPointF(kCentre, kCentre), kRadius, 7);
    return {{p}, {}};
}

Glyph characterCursorIBeam(double stroke) {
    // The text cursor: a stem between two short bars.
    QPainterPath p = line({kCentre, 3}, {kCentre, 21});
    p.addPath(line({8.5, 3}, {15.5, 3}));
    p.addPath(line({8.5, 21}, {15.5, 21}));
    return {{stroked(p, stroke)}, {}};
}

Glyph rectangleSplit2x1(double stroke) {
    QPainterPath frame;
    const double inset = stroke / 2;
    frame.addRoundedRect(QRectF(2, 4, 20, 16).adjusted(inset, inset, -inset, -inset), 3, 3);
    QPainterPath p = stroked(frame, stroke);
    p.addPath(stroked(line({kCentre, 4 + inset}, {kCentre, 20 - inset}), stroke, Qt::FlatCap));
    return {{p}, {}};
}

Glyph rectangleSplit2x1Fill(double) {
    QPainterPath p;
    p.addRoundedRect(QRectF(2, 4, 9.1, 16), 2.5, 2.5);
    p.addRoundedRect(QRectF(12.9, 4, 9.1, 16), 2.5, 2.5);
    return {{p}, {}};
}

constexpr std::array<SymbolEntry, 40> kSymbols{{
    // The shell's icons.
    {"arrow.triangle.2.circlepath.circle.fill", "sync"},
    {"rectangle.inset.filled.and.person.filled", "screen_share"},
    {"rectangle.dashed.and.arrow.up.forward", "highlight_alt"},
    {"camera.fill", "videocam"},
    {"mic.fill", "mic"},
    {"lock.shield.fill", "security"},
    {"g.circle.fill", "account_circle"},
    {"envelope.fill", "email"},
    {"envelope.badge.fill", "mark_email_unread"},
    {"chevron.right", "chevron_right"},
    {"chevron.left", "chevron_left"},
    // The cursor sets' pictures.
    {"hand.point.up.fill", "pan_tool_alt"},
    {"hand.raised.fill", "pan_tool"},
    {"cursorarrow", {}, cursorArrow},
    {"circle.fill", {}, circleFill},
    {"circle.bottomhalf.filled", {}, circleBottomHalfFilled},
    {"circle.dashed", {}, circleDashed},
    {"circle.circle", {}, circleCircle},
    {"plus", {}, plus},
    {"plus.circle", {}, plusCircle},
    {"plus.circle.fill", {}, plusCircleFill},
    {"plus.rectangle", {}, plusRectangle},
    {"viewfinder", {}, viewfinder},
    {"viewfinder.circle", {}, viewfinderCircle},
    {"viewfinder.circle.fill", {}, viewfinderCircleFill},
    {"viewfinder.rectangular", {}, viewfinderRectangular},
    {"arrow.left.and.right", {}, arrowLeftAndRight},
    {"arrow.up.and.down", {}, arrowUpAndDown},
    {"nosign", {}, noSign},
    // The panels' shape pictures and the text cursor.
    {"rectangle.portrait.fill", {}, rectanglePortraitFill},
    {"octagon.fill", {}, octagonFill},
    {"seal.fill", {}, sealFill},
    {"triangle.fill", {}, triangleFill},
    {"parallelogram.fill", {}, parallelogramFill},
    {"diamond.fill", {}, diamondFill},
    {"diamond", {}, diamond},
    {"oval.fill", {}, ovalFill},
    {"character.cursor.ibeam", {}, characterCursorIBeam},
    {"rectangle.split.2x1", {}, rectangleSplit2x1},
    {"rectangle.split.2x1.fill", {}, rectangleSplit2x1Fill},
}};

const SymbolEntry* find(std::string_view name) {
    for (const SymbolEntry& entry : kSymbols) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Stroke width in grid units; the font's own strokes are the regular weight's.
double strokeUnits(FontFaceWeight weight) {
    static constexpr std::array kUnits{0.8, 1.1, 1.5, 2.0, 2.3, 2.6, 2.9, 3.3, 3.7};
    return kUnits[static_cast<std::size_t>(weight)];
}

constexpr double kFontRegularUnits = 2.0;
const QString kIconFamily = QStringLiteral("Material Icons");

// The font's glyph on the grid (the font's em is the grid), emboldened to the weight.
std::optional<Glyph> fontGlyph(std::string_view ligature, double stroke) {
    if (QGuiApplication::instance() == nullptr || !QFontDatabase::hasFamily(kIconFamily)) return std::nullopt;
    // Outlines are taken at a large size and scaled down, so every point size is exact.
    constexpr int kPixels = 240;
    QFont font(kIconFamily);
    font.setPixelSize(kPixels);
    QPainterPath outline;
    outline.addText(0, 0, font, QString::fromLatin1(ligature.data(), qsizetype(ligature.size())));
    if (outline.isEmpty()) return std::nullopt;
    outline = QTransform::fromScale(24.0 / kPixels, 24.0 / kPixels).map(outline);
    Glyph glyph{{outline}, {}};
    const double extra = stroke - kFontRegularUnits;
    if (extra > 0) glyph.ink.push_back(stroked(outline, extra));
    return glyph;
}

}  // namespace

bool hasSymbol(std::string_view name) { return find(name) != nullptr; }

Image symbolTemplate(std::string_view name, double pointSize, FontFaceWeight weight) {
    const SymbolEntry* entry = find(name);
    if (!entry || !(pointSize > 0)) return {};
    const double stroke = strokeUnits(weight);
    std::optional<Glyph> glyph =
        entry->path ? std::optional(entry->path(stroke)) : fontGlyph(entry->ligature, stroke);
    if (!glyph) return {};

    QRectF ink;
    for (const QPainterPath& p : glyph->ink) ink |= p.boundingRect();
    // Pixels per grid unit; the few font glyphs that overrun the live area are fitted into it.
    const double live = 2 * kRadius;
    const double scale = pointSize / live * std::min(1.0, live / std::max(ink.width(), ink.height()));
    const QRectF box(ink.topLeft() * scale, ink.size() * scale);
    const int width = static_cast<int>(std::ceil(box.width() - 1e-9));
    const int height = static_cast<int>(std::ceil(box.height() - 1e-9));
    ImageSurface surface(width, height);
    if (surface.isNull()) return {};
    {
        QPainter painter(&surface.qimage());
        surface.preparePainter(painter);
        // The ink centred in its whole pixels.
        painter.translate((width - box.width()) / 2 - box.x(), (height - box.height()) / 2 - box.y());
        painter.scale(scale, scale);
        for (const QPainterPath& p : glyph->ink) painter.fillPath(p, Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        for (const QPainterPath& p : glyph->cuts) painter.fillPath(p, Qt::black);
    }
    return surface.finish();
}

QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    const int side = static_cast<int>(points * 1.3 + 0.5);
    QImage canvas(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // The library's point size is the glyph's live area, five sixths of the font's em.
    const Image glyph = symbolTemplate(name.toStdString(), points * devicePixelRatio / 1.2);
    if (glyph.isEmpty()) {
        // Names can come from project files: only short plain names are logged, each once, and
        // only so many of them.
        static std::set<QString> logged;
        static const QRegularExpression plain(QStringLiteral("^[a-z0-9.]{1,64}$"));
        const QString shown = plain.match(name).hasMatch() ? name : QStringLiteral("(not a symbol name)");
        if (logged.size() < 256 && logged.insert(shown).second) log("[Symbols] Unknown symbol ", shown.toStdString());
    } else {
        QPainter painter(&canvas);
        const QPointF at((canvas.width() - glyph.extent().width()) / 2,
                         (canvas.height() - glyph.extent().height()) / 2);
        painter.drawImage(at, glyph.toQImage());
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(canvas.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(canvas));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace zelvo
