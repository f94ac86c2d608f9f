#include "editor/panels/ProgressSpinner.h"

#include "ui/Theme.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <algorithm>

namespace zelvo {

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter), timer_(new QTimer(this)) {
    setMinimumSize(diameter, diameter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    timer_->setInterval(33);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
}

bool ProgressSpinner::isTurning() const { return timer_->isActive(); }

void ProgressSpinner::showEvent(QShowEvent*) { timer_->start(); }
void ProgressSpinner::hideEvent(QHideEvent*) { timer_->stop(); }

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pen = std::max(1.5, diameter_ / 8.0);
    const QRectF circle(QPointF(width() / 2.0 - diameter_ / 2.0 + pen / 2, height() / 2.0 - diameter_ / 2.0 + pen / 2),
                        QSizeF(diameter_ - pen, diameter_ - pen));
    QColor track = Theme::textTertiary();
    track.setAlphaF(0.3f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Theme::textSecondary(), pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(circle, -angle_ * 16, 100 * 16);
}

}  // namespace zelvo
