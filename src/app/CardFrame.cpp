#include "app/CardFrame.h"

#include "accounts/views/SignInTheme.h"
#include "ui/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

CardFrame::CardFrame(QSize cardSize, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(cardSize + QSize(2 * kMargin, 2 * kMargin));
    content_ = new QWidget(this);
    content_->setGeometry(QRect(QPoint(kMargin, kMargin), cardSize));
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(content_->geometry());
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // Shadow: black at 0.5, radius 30, 8 down, as a few widening translucent rings.
    for (int ring = 0; ring < 10; ++ring) {
        const double grow = ring * 3.0;
        QPainterPath halo;
        halo.addRoundedRect(card.adjusted(-grow, -grow + 8, grow, grow + 8), kRadius + grow, kRadius + grow);
        painter.fillPath(halo, QColor(0, 0, 0, static_cast<int>(127 * (1.0 - ring / 10.0) / 10.0)));
    }
    QLinearGradient gradient(card.topLeft(), card.bottomLeft());
    gradient.setColorAt(0, QColor(0, 0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 153));
    painter.fillPath(shape, gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
    painter.drawPath(shape);
}

CardButton::CardButton(QString text, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(signin::systemFont(15, QFont::DemiBold)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Painted text: a screen reader has only this name to read.
    setAccessibleName(text_);
}

void CardButton::setText(QString text) {
    text_ = std::move(text);
    setAccessibleName(text_);
    update();
}

void CardButton::setStyle(Style style) {
    style_ = style;
    update();
}

void CardButton::setTextFont(const QFont& font) {
    font_ = font;
    updateGeometry();
    update();
}

void CardButton::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

QSize CardButton::sizeHint() const {
    const QFontMetrics metrics(font_);
    return {metrics.horizontalAdvance(text_) + 24, metrics.height() + 24};
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor text = textColor_;
    switch (style_) {
        case Style::filled:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::brandPrimary());
            painter.drawRoundedRect(bar, 10, 10);
            if (!text.isValid()) text = Qt::black;
            break;
        case Style::outlined:
            painter.setPen(QPen(Theme::brandPrimary(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(bar, 10, 10);
            if (!text.isValid()) text = Theme::brandPrimary();
            break;
        case Style::plain:
            if (!text.isValid()) text = Theme::textSecondary();
            break;
    }
    painter.setPen(text);
    painter.setFont(font_);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

void CardButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace zelvo
