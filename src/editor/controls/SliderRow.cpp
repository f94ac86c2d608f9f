#include "editor/controls/SliderRow.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSlider.h"
#include "ui/Theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo::controls {

QPushButton* resetButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Reset"), parent);
    button->setFlat(true);
    button->setFont(captionFont());
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0 2px; }"
                                         "QPushButton:hover { color: %2; }"
                                         "QPushButton:pressed { color: %3; }")
                              .arg(Theme::textSecondary().name(), Theme::textPrimary().name(),
                                   Theme::textTertiary().name()));
    return button;
}

SliderRow::SliderRow(const QString& label, double lower, double upper, const QString& format,
                     double displayMultiplier, QWidget* parent)
    : QWidget(parent),
      lower_(lower),
      upper_(std::max(upper, lower)),
      format_(format),
      multiplier_(displayMultiplier),
      value_(lower),
      label_(new QLabel(label, this)),
      slider_(new PanelSlider(this)),
      readout_(new SliderReadout(kReadoutWidth, Theme::textSecondary(), this)),
      reset_(controls::resetButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(systemFont(11, QFont::Medium));
    label_->setContentsMargins(0, 0, 0, 6);
    QPalette title = label_->palette();
    title.setColor(QPalette::WindowText, Theme::textPrimary());
    label_->setPalette(title);
    label_->setVisible(!label.isEmpty());
    column->addWidget(label_);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    slider_->setRange(0, kResolution);
    slider_->setSingleStep(kResolution / 100);
    slider_->setPageStep(kResolution / 10);
    row->addWidget(slider_, 1);
    row->addWidget(readout_);
    row->addWidget(reset_);
    column->addLayout(row);

    showReadout();
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        value_ = valueAt(position);
        showReadout();
        emit valueEdited(value_);
    });
    connect(slider_, &QSlider::sliderPressed, this, &SliderRow::editStarted);
    connect(slider_, &QSlider::sliderReleased, this, &SliderRow::editFinished);
    connect(reset_, &QPushButton::clicked, this, &SliderRow::resetRequested);
}

double SliderRow::valueAt(int position) const {
    if (position >= kResolution) return upper_;
    return lower_ + (upper_ - lower_) * double(position) / double(kResolution);
}

void SliderRow::setValue(double value) {
    value_ = value;
    const double span = upper_ - lower_;
    const double fraction = span > 0 ? (value - lower_) / span : 0;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(std::isfinite(fraction)
                          ? static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kResolution))
                          : 0);
    showReadout();
}

void SliderRow::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = std::max(upper, lower);
    setValue(value_);
}

QString SliderRow::readoutText() const { return readout_->text(); }

QSlider* SliderRow::slider() const { return slider_; }

bool SliderRow::isEditing() const { return slider_->isSliderDown(); }

void SliderRow::showReadout() { readout_->setText(formatReadout(format_, value_ * multiplier_)); }

QWidget* captionedSliderRow(const QString& caption, int captionWidth, SliderRow* row, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* label = captionLabel(caption, box);
    label->setFixedWidth(captionWidth);
    layout->addWidget(label);
    row->setParent(box);
    layout->addWidget(row, 1);
    return box;
}

}  // namespace zelvo::controls
