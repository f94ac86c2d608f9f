#include "editor/controls/PanelSectionHeader.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>

namespace zelvo::controls {
namespace {

constexpr int kSymbolSize = 11;
constexpr int kSymbolGap = 6;

}  // namespace

PanelSectionHeader::PanelSectionHeader(const QString& title, QWidget* parent)
    : PanelSectionHeader(title, HeaderStyle::panel, parent) {}

PanelSectionHeader::PanelSectionHeader(const QString& title, HeaderStyle style, QWidget* parent)
    : QLabel(parent), style_(style) {
    setTextFormat(Qt::PlainText);
    switch (style) {
    case HeaderStyle::panel:
        setText(title);
        setFont(systemFont(11, QFont::Medium));
        setTextColor(this, Theme::textPrimary());
        setContentsMargins(16, 0, 16, 6);
        break;
    case HeaderStyle::inspector: {
        setText(title.toUpper());
        QFont font = captionFont();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setTextColor(this, Theme::textSecondary());
        break;
    }
    case HeaderStyle::symbol: {
        setText(title);
        setFont(systemFont(11, QFont::Medium));
        QColor muted = Qt::white;
        muted.setAlphaF(0.65);
        setTextColor(this, muted);
        break;
    }
    }
}

PanelSectionHeader* PanelSectionHeader::withSymbol(const QString& symbol, const QString& title, QWidget* parent) {
    auto* header = new PanelSectionHeader(title, HeaderStyle::symbol, parent);
    header->symbol_ = symbol;
    header->setContentsMargins(kSymbolSize + kSymbolGap, 0, 0, 0);
    return header;
}

void PanelSectionHeader::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (symbol_.isEmpty()) return;
    const QPixmap icon = uiSymbolPixmap(symbol_, kSymbolSize, Theme::textSecondary(), devicePixelRatioF());
    const QSizeF size = icon.deviceIndependentSize();
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, (height() - size.height()) / 2), icon);
}

}  // namespace zelvo::controls
