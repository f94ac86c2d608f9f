#include "app/PermissionRow.h"

#include "accounts/views/SignInTheme.h"
#include "ui/Theme.h"
#include "platform/image/SymbolGlyphs.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

PermissionToggle::PermissionToggle(std::function<void()> onRequest, QWidget* parent)
    : QWidget(parent), onRequest_(std::move(onRequest)) {
    setFixedSize(44, 26);
    setCursor(Qt::PointingHandCursor);
    motion_ = new QVariantAnimation(this);
    // A spring of response 0.3 s and damping 0.7 overshoots a little: an out-back curve of that length.
    motion_->setDuration(300);
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.9);
    motion_->setEasingCurve(curve);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toDouble();
        update();
    });
}

void PermissionToggle::setGranted(bool granted) {
    if (granted == granted_) return;
    granted_ = granted;
    setEnabled(!granted);
    motion_->stop();
    motion_->setStartValue(knob_);
    motion_->setEndValue(granted ? 9.0 : -9.0);
    motion_->start();
    update();
}

void PermissionToggle::press() {
    if (!granted_ && onRequest_) onRequest_();
}

void PermissionToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(granted_ ? Theme::brandPrimary() : Theme::surfaceElevated());
    painter.drawRoundedRect(QRectF(0, 0, 44, 26), 13, 13);
    const QPointF centre(22 + knob_, 13);
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawEllipse(centre + QPointF(0, 1), 10.5, 10.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 10, 10);
}

void PermissionToggle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

PermissionRow::PermissionRow(const QString& icon, const QString& title, const QString& subtitle,
                             std::function<void()> onRequest, QWidget* parent)
    : QWidget(parent), icon_(icon), title_(title) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(32, 32);
    iconLabel_->setAlignment(Qt::AlignCenter);
    row->addWidget(iconLabel_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(signin::systemFont(14, QFont::DemiBold));
    titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setFont(signin::systemFont(11));
    subtitleLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.55);"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts);
    row->addStretch(1);
    toggle_ = new PermissionToggle(std::move(onRequest), this);
    row->addWidget(toggle_);
    refreshIcon();
}

void PermissionRow::setGranted(bool granted) {
    toggle_->setGranted(granted);
    refreshIcon();
}

bool PermissionRow::isGranted() const { return toggle_->isGranted(); }

void PermissionRow::refreshIcon() {
    const QColor color = isGranted() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.55);
    iconLabel_->setPixmap(symbolPixmap(icon_, 20, color, devicePixelRatioF()));
}

void PermissionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceTertiary());
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

}  // namespace zelvo
