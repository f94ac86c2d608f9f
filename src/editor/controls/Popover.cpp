#include "editor/controls/Popover.h"

#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo::controls {

QPoint popoverOrigin(const QRect& anchor, const QSize& size, const QRect& area, int gap) {
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    const int roomBelow = area.bottom() + 1 - below;
    const int roomAbove = anchor.top() - gap - area.top();
    int y = below;
    if (roomBelow < size.height()) y = roomAbove >= size.height() || roomAbove > roomBelow ? above : below;
    int x = anchor.left() + (anchor.width() - size.width()) / 2;
    // Into the area, its top-left corner winning when the popover is larger than the screen.
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    return {x, y};
}

Popover::Popover(QWidget* anchor) : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void Popover::setContent(QWidget* content) {
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

void Popover::showAnchored() {
    adjustSize();
    if (anchor_) {
        const QRect bounds(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        const QScreen* screen = anchor_->screen();
        const QRect area = screen ? screen->availableGeometry() : bounds;
        move(popoverOrigin(bounds, size(), area, kGap));
    }
    show();
    raise();
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::surfaceSecondary();
    fill.setAlphaF(0.97);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(panel, fill);
    QColor hairline = Qt::white;
    hairline.setAlphaF(0.12);
    painter.setPen(QPen(hairline, 1));
    painter.drawPath(panel);
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

}  // namespace zelvo::controls
