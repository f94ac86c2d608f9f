#include "transcription/views/TranscriptActionButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QTimer>

#include "editor/controls/PanelControls.h"
#include "ui/Theme.h"

namespace zelvo {

ActionButtonColors actionButtonColors(bool isActive, bool isHovered) {
    if (isActive) {
        QColor fill = Theme::brandPrimary();
        fill.setAlphaF(0.15f);
        return {Theme::brandPrimary(), fill};
    }
    if (isHovered) return {Qt::white, QColor(255, 255, 255, 26)};
    return {Theme::textSecondary(), Theme::surfaceTertiary()};
}

TranscriptActionButton::TranscriptActionButton(QString icon, QString label, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), spinner_(new QTimer(this)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spinner_->setInterval(80);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        update();
    });
}

void TranscriptActionButton::setIcon(QString icon) {
    icon_ = std::move(icon);
    update();
}

void TranscriptActionButton::setLoading(bool loading) {
    loading_ = loading;
    setEnabled(!loading);
    if (loading)
        spinner_->start();
    else
        spinner_->stop();
    update();
}

void TranscriptActionButton::setActive(bool active) {
    active_ = active;
    update();
}

QSize TranscriptActionButton::sizeHint() const {
    QFont font = this->font();
    font.setPixelSize(10);
    return {100, std::max(QFontMetrics(font).height(), 12) + 12};
}

void TranscriptActionButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TranscriptActionButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void TranscriptActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ActionButtonColors colors = actionButtonColors(active_, hovered_);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawRoundedRect(QRectF(rect()), 6, 6);

    QFont captionFont = font();
    captionFont.setPixelSize(10);
    QFont iconFont = font();
    iconFont.setPixelSize(11);
    const QFontMetrics captionMetrics(captionFont);
    const int iconWidth = 12;
    const int available = width() - iconWidth - 5 - 8;
    const QString caption = captionMetrics.elidedText(text(), Qt::ElideRight, std::max(0, available));
    const int total = iconWidth + 5 + captionMetrics.horizontalAdvance(caption);
    const int left = (width() - total) / 2;
    const QRect iconRect(left, (height() - 12) / 2, 12, 12);
    if (loading_) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(iconRect).adjusted(1.5, 1.5, -1.5, -1.5), -spinnerAngle_ * 16, 270 * 16);
    } else {
        p.setFont(iconFont);
        p.setPen(colors.foreground);
        p.drawText(iconRect, Qt::AlignCenter, controls::symbolGlyph(icon_.toStdString()));
    }
    p.setFont(captionFont);
    p.setPen(colors.foreground);
    p.drawText(QRect(left + iconWidth + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

}  // namespace zelvo
