#include "recording_ui/BarStyle.h"

#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>

#include <map>
#include <tuple>

namespace zelvo::bar {

QColor red() { return QColor(255, 59, 48); }
QColor orange() { return QColor(255, 149, 0); }
QColor yellow() { return QColor(255, 204, 0); }
QColor green() { return QColor(52, 199, 89); }
QColor blue() { return QColor(0, 122, 255); }
QColor accent() { return QGuiApplication::palette().color(QPalette::Highlight); }

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QColor black(double opacity) {
    QColor c(Qt::black);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

void paintFloatingCard(QPainter& p, const QRectF& card) {
    p.setRenderHint(QPainter::Antialiasing);
    // Black at 45 % spread over 18 points: rings that fade outwards.
    for (int i = 18; i > 0; i -= 2) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(static_cast<float>(0.45 * 0.12 * (1.0 - double(i) / 18.0)));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(card.adjusted(-i * 0.6, -i * 0.6 + 6, i * 0.6, i * 0.6 + 6), 14 + i * 0.6, 14 + i * 0.6);
    }
    QColor fill = Theme::surfacePrimary();
    fill.setAlphaF(0.97f);
    p.setBrush(fill);
    p.setPen(QPen(white(0.08), 0.5));
    p.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), 14, 14);
}

namespace {

// The bars draw a few symbols in a few colours, some of them (the microphone chip's) many times a
// second: each picture is made once. Main thread.
const QPixmap& cachedSymbol(const QString& name, double points, const QColor& color, qreal ratio) {
    using Key = std::tuple<QString, double, QRgb, qreal>;
    // Never destroyed: no picture may be freed after the application object is gone.
    static auto* made = new std::map<Key, QPixmap>();
    constexpr std::size_t kMostKept = 256;
    const Key key{name, points, color.rgba(), ratio};
    if (const auto found = made->find(key); found != made->end()) return found->second;
    if (made->size() >= kMostKept) made->clear();
    return made->emplace(key, uiSymbolPixmap(name, points, color, ratio)).first->second;
}

}  // namespace

void drawSymbol(QPainter& painter, const QRectF& area, const QString& name, double points, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = cachedSymbol(name, points, color, ratio);
    if (pixmap.isNull()) return;
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), pixmap);
}

QPixmap symbolPixmap(const QString& name, double points, const QColor& color) {
    const int side = static_cast<int>(points * 1.4);
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawSymbol(p, QRectF(0, 0, side, side), name, points, color);
    return pixmap;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace zelvo::bar
