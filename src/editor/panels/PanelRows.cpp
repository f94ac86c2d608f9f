#include "editor/panels/PanelRows.h"

#include "accounts/AnalyticsService.h"
#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "platform/ui/UiSymbols.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

QLabel* rowLabel(const QString& text, bool medium, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::systemFont(11, medium ? QFont::Medium : QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, medium ? Theme::textPrimary() : Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

QPushButton* symbolButton(const QString& text, const QString& symbol, double points, const QColor& tint,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setIcon(QIcon(uiSymbolPixmap(symbol, points, tint, button->devicePixelRatioF())));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void styleBorderedButton(QPushButton* button, bool prominent) {
    button->setFont(controls::systemFont(11, QFont::Medium));
    const QColor accent = button->palette().color(QPalette::Highlight);
    const QColor hairline = [] {
        QColor c = Theme::textSecondary();
        c.setAlphaF(0.25);
        return c;
    }();
    const QColor fill = prominent ? accent : Theme::surfaceTertiary();
    const QColor text = prominent ? QColor(Qt::black) : Theme::textPrimary();
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; "
                                         "padding: 5px 10px; }"
                                         "QPushButton:hover { background: %4; }"
                                         "QPushButton:pressed { background: %5; }"
                                         "QPushButton:disabled { color: %6; background: %7; }")
                              .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb), hairline.name(QColor::HexArgb),
                                   fill.lighter(115).name(QColor::HexArgb), fill.darker(115).name(QColor::HexArgb),
                                   Theme::textTertiary().name(QColor::HexArgb),
                                   Theme::surfaceTertiary().name(QColor::HexArgb)));
}

QPushButton* plainSymbolButton(const QString& symbol, double points, const QColor& tint, const QString& help,
                               QWidget* parent) {
    QPushButton* button = symbolButton({}, symbol, points, tint, parent);
    button->setFlat(true);
    button->setToolTip(help);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 2px; }"));
    return button;
}

CodableColor opaqueColor(const QColor& color) {
    CodableColor chosen = controls::fromQColor(color);
    chosen.alpha = 1;
    return chosen;
}

}  // namespace zelvo
