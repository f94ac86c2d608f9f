#include "ui/ApplicationLook.h"

#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolTip>

namespace zelvo {
namespace {

// Fusion with one change: its check box outlines the box in a shade of the window colour, which on
// the dark palette leaves an unchecked box all but invisible.
class ApplicationStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const bool partly = option->state & State_NoChange;
        const QPalette& palette = option->palette;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor marked = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Highlight);
        painter->setPen(QPen(on || partly ? marked : enabled ? Theme::textSecondary() : Theme::textTertiary(), 1));
        painter->setBrush(on || partly ? marked : palette.color(QPalette::Base));
        painter->drawRoundedRect(box, 3, 3);
        painter->setPen(QPen(palette.color(QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
            tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
            painter->drawPath(tick);
        } else if (partly) {
            const double y = box.center().y();
            painter->drawLine(QPointF(box.left() + box.width() * 0.28, y), QPointF(box.right() - box.width() * 0.28, y));
        }
        painter->restore();
    }
};

}  // namespace

void applyApplicationLook() {
    // The desktop's own style may be a light one; Fusion draws every piece from the palette.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new ApplicationStyle(fusion));
    const QPalette palette = Theme::palette();
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
}

}  // namespace zelvo
