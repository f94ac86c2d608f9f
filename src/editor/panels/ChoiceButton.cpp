#include "editor/panels/ChoiceButton.h"

#include "ui/Theme.h"

#include <QtGui/QPainter>

namespace zelvo {

ChoiceButton::ChoiceButton(const QString& title, const ChoiceButtonLook& look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setText(title);
    setFont(look.font);
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QSize ChoiceButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 2 * look_.verticalPadding};
}

void ChoiceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor plate = accent;
    plate.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? plate : Theme::surfaceTertiary());
    painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    painter.setPen(isChecked() ? accent : Theme::textSecondary());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace zelvo
