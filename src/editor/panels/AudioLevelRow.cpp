#include "editor/panels/AudioLevelRow.h"

#include "editor/controls/PanelSlider.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

// Caption size, as the row's text.
constexpr double kSymbolSize = 12;

QLabel* symbolLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(uiSymbolPixmap(name, kSymbolSize, Theme::textSecondary(), label->devicePixelRatioF()));
    label->setFixedWidth(static_cast<int>(kSymbolSize) + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

AudioLevelRow::AudioLevelRow(const QString& symbol, double lower, double upper, const QString& trailingSymbol,
                             QWidget* parent)
    : QWidget(parent), lower_(lower), upper_(upper), value_(lower), slider_(new controls::PanelSlider(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(symbolLabel(symbol, this));
    slider_->setRange(0, kResolution);
    slider_->setAccessibleName(symbol);
    row->addWidget(slider_, 1);
    if (trailingSymbol.isEmpty()) {
        percent_ = new controls::SliderReadout(kPercentWidth, Theme::textSecondary(), this);
        row->addWidget(percent_);
    } else {
        row->addWidget(symbolLabel(trailingSymbol, this));
    }
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        value_ = lower_ + (upper_ - lower_) * position / kResolution;
        if (percent_) percent_->setText(percent(value_));
        emit valueEdited(value_);
    });
    connect(slider_, &QSlider::sliderPressed, this, &AudioLevelRow::editStarted);
    connect(slider_, &QSlider::sliderReleased, this, &AudioLevelRow::editFinished);
    setValue(lower);
}

void AudioLevelRow::setValue(double value) {
    value_ = value;
    const double fraction = upper_ > lower_ ? (value - lower_) / (upper_ - lower_) : 0;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kResolution)));
    if (percent_) percent_->setText(percent(value));
}

bool AudioLevelRow::isEditing() const { return slider_->isSliderDown(); }
QSlider* AudioLevelRow::slider() const { return slider_; }
QString AudioLevelRow::percentText() const { return percent_ ? percent_->text() : QString(); }

QString AudioLevelRow::percent(double gain) {
    const double shown = std::isfinite(gain) ? std::round(gain * 100) : 0;
    return QStringLiteral("%1%").arg(static_cast<long long>(shown));
}

}  // namespace zelvo
