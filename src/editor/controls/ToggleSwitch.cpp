#include "editor/controls/ToggleSwitch.h"

#include "editor/controls/ControlFonts.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace zelvo::controls {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), animation_(new QVariantAnimation(this)) {
    setCheckable(true);
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toDouble();
        update();
    });
}

bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// Also reached by a value set with signals blocked, so the knob always follows.
void ToggleSwitch::checkStateSet() {
    const double target = isChecked() ? 1.0 : 0.0;
    animation_->stop();
    if (!isVisible()) {
        knob_ = target;
        update();
        return;
    }
    animation_->setStartValue(knob_);
    animation_->setEndValue(target);
    animation_->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, kSize.width(), kSize.height());
    // The track's colour cross-fades with the knob.
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = Theme::surfaceElevated();
    const double t = knob_;
    const QColor fill = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                         off.greenF() + (on.greenF() - off.greenF()) * t,
                                         off.blueF() + (on.blueF() - off.blueF()) * t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? fill : fill.darker(140));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double diameter = 16;
    const double x = 2 + (track.width() - diameter - 4) * t;
    painter.setBrush(QColor(0, 0, 0, 38));
    painter.drawEllipse(QRectF(x, 3, diameter, diameter));  // the shadow, 1 down
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 2, diameter, diameter));
}

PanelToggleRow::PanelToggleRow(const QString& label, bool on, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), toggle_(new ToggleSwitch(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(subheadlineFont());
    QPalette text = label_->palette();
    text.setColor(QPalette::WindowText, Theme::textPrimary());
    label_->setPalette(text);
    layout->addWidget(label_);
    layout->addStretch(1);
    layout->addWidget(toggle_);
    toggle_->setChecked(on);
    connect(toggle_, &QAbstractButton::toggled, this, &PanelToggleRow::toggled);
}

}  // namespace zelvo::controls
