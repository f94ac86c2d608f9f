#include "editor/timeline/TimelineSymbols.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include "platform/core/Log.h"

namespace zelvo::editor {
namespace {

constexpr std::pair<std::string_view, char16_t> kGlyphs[] = {
    {"scissors", 0xe14e},
    {"speaker.slash", 0xe04f},
    {"speaker.slash.fill", 0xe04f},
    {"speaker.fill", 0xe050},
    {"speaker.wave.2", 0xe050},
    {"eye.slash", 0xe8f5},
    {"eye.slash.fill", 0xe8f5},
    {"trash", 0xe872},
    {"play.fill", 0xe037},
    {"pause.fill", 0xe034},
    {"backward.end.fill", 0xe045},
    {"forward.end.fill", 0xe044},
    {"display", 0xe30c},
    {"camera", 0xe04b},
    {"music.note", 0xe405},
    {"mic", 0xe029},
    {"captions.bubble", 0xe01c},
    {"cursorarrow", 0xe323},
    {"cursorarrow.click.2", 0xe323},
    {"seal", 0xe031},
    {"film.stack", 0xe53b},
    {"pencil.tip", 0xe3c9},
    {"plus.circle", 0xe148},
    {"rectangle.3.group", 0xe8eb},
    {"hand.tap", 0xe913},
    {"hand.tap.fill", 0xe913},
    {"hand.point.up.left.fill", 0xe925},
    {"hand.draw", 0xe155},
    {"hand.draw.fill", 0xe155},
    {"arrow.down.right.and.arrow.up.left", 0xe5d1},
    {"arrow.up.left.and.arrow.down.right", 0xe5d0},
    {"arrow.clockwise", 0xe41a},
    {"magnifyingglass", 0xe8b6},
    {"checkmark", 0xe5ca},
    {"plus", 0xe145},
};

}  // namespace

void drawSymbol(QPainter& painter, std::string_view name, const QRectF& rect, double pixelSize, const QColor& color) {
    if (name == "diamond.fill") {
        const double r = pixelSize / 2;
        const QPointF c = rect.center();
        const QPointF points[] = {{c.x(), c.y() - r}, {c.x() + r * 0.8, c.y()}, {c.x(), c.y() + r}, {c.x() - r * 0.8, c.y()}};
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(points, 4);
        painter.restore();
        return;
    }
    for (const auto& [symbol, glyph] : kGlyphs) {
        if (symbol != name) continue;
        static const QFont base = [] {
            QFont font("Material Icons");
            font.setStyleStrategy(QFont::NoFontMerging);
            return font;
        }();
        QFont font = base;
        font.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
        painter.restore();
        return;
    }
    static std::set<std::string, std::less<>> logged;
    if (logged.insert(std::string(name)).second) log("[Timeline] No symbol for ", std::string(name));
}

}  // namespace zelvo::editor
