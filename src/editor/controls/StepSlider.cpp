#include "editor/controls/StepSlider.h"

#include "editor/controls/PanelSlider.h"
#include "ui/Theme.h"

#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo::controls {
namespace {

// Whole steps that fit in the range; a tiny allowance keeps 0.1 to 3.0 in 0.05 at 58, not 57.
int wholeSteps(double lower, double upper, double step) {
    if (!(step > 0) || !(upper > lower)) return 0;
    return static_cast<int>(std::min(std::floor((upper - lower) / step + 1e-9), 1e7));
}

}  // namespace

StepSlider::StepSlider(double lower, double upper, double step, const QString& format, QWidget* parent)
    : QWidget(parent),
      lower_(lower),
      upper_(std::max(upper, lower)),
      step_(step),
      steps_(wholeSteps(lower, upper, step)),
      format_(format),
      value_(lower),
      slider_(new PanelSlider(this)),
      readout_(new SliderReadout(kReadoutWidth, Theme::textPrimary(), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    slider_->setRange(0, steps_);
    slider_->setPageStep(std::max(1, steps_ / 10));
    row->addWidget(slider_, 1);
    row->addWidget(readout_);
    showReadout();
    connect(slider_, &QSlider::valueChanged, this, [this](int n) {
        value_ = valueAt(n);
        showReadout();
        emit valueEdited(value_);
    });
    connect(slider_, &QSlider::sliderPressed, this, &StepSlider::editStarted);
    connect(slider_, &QSlider::sliderReleased, this, &StepSlider::editFinished);
}

double StepSlider::valueAt(int n) const {
    return std::min(upper_, lower_ + std::clamp(n, 0, steps_) * step_);
}

void StepSlider::setValue(double value) {
    value_ = value;
    const double n = steps_ == 0 ? 0 : std::round((value - lower_) / step_);
    const QSignalBlocker quiet(slider_);
    slider_->setValue(std::isfinite(n) ? static_cast<int>(std::clamp(n, 0.0, double(steps_))) : 0);
    showReadout();
}

void StepSlider::setDisplayValue(std::optional<double> displayValue) {
    displayValue_ = displayValue;
    showReadout();
}

QString StepSlider::readoutText() const { return readout_->text(); }

QSlider* StepSlider::slider() const { return slider_; }

bool StepSlider::isEditing() const { return slider_->isSliderDown(); }

void StepSlider::setReadout(std::function<QString(double)> text, int width) {
    readoutFormat_ = std::move(text);
    readout_->setVisible(width > 0);
    if (width > 0) readout_->setFixedWidth(width);
    showReadout();
}

void StepSlider::setReadoutColor(const QColor& color) {
    QPalette text = readout_->palette();
    text.setColor(QPalette::WindowText, color);
    readout_->setPalette(text);
}

void StepSlider::showReadout() {
    const double shown = displayValue_.value_or(value_);
    readout_->setText(readoutFormat_ ? readoutFormat_(shown) : formatReadout(format_, shown));
}

}  // namespace zelvo::controls
