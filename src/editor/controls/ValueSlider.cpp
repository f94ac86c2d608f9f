#include "editor/controls/ValueSlider.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSlider.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo::controls {
namespace {

// Whole steps that fit in the range; a tiny allowance keeps 0.1 to 3.0 in 0.05 at 58, not 57.
int wholeSteps(double lower, double upper, double step) {
    if (!(step > 0) || !(upper > lower)) return 0;
    return static_cast<int>(std::min(std::floor((upper - lower) / step + 1e-9), 1e7));
}

QColor toneColor(SliderOptions::Tone tone) {
    return tone == SliderOptions::Tone::primary ? Theme::textPrimary() : Theme::textSecondary();
}

QPushButton* makeResetButton(QWidget* parent) {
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

// Caption size, as the row's text.
constexpr qreal kSymbolSize = 12;

QLabel* symbolLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(uiSymbolPixmap(name, kSymbolSize, Theme::textSecondary(), label->devicePixelRatioF()));
    label->setFixedWidth(static_cast<int>(kSymbolSize) + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

SliderOptions SliderOptions::stepped(double lower, double upper, double step, const QString& format) {
    SliderOptions options;
    options.lower = lower;
    options.upper = upper;
    options.step = step;
    options.format = format;
    return options;
}

SliderOptions SliderOptions::continuous(double lower, double upper, const QString& format, double displayMultiplier) {
    SliderOptions options;
    options.lower = lower;
    options.upper = upper;
    options.format = format;
    options.displayMultiplier = displayMultiplier;
    options.readoutWidth = kContinuousReadoutWidth;
    options.readoutTone = Tone::secondary;
    options.reset = Reset::button;
    return options;
}

SliderOptions SliderOptions::titled(const QString& text) const {
    SliderOptions options = *this;
    options.title = text;
    return options;
}

SliderOptions SliderOptions::captioned(const QString& text, int width) const {
    SliderOptions options = *this;
    options.caption = text;
    options.captionWidth = width;
    return options;
}

SliderOptions SliderOptions::withoutReset() const {
    SliderOptions options = *this;
    options.reset = Reset::none;
    return options;
}

SliderOptions SliderOptions::readWith(std::function<QString(double)> text, int width) const {
    SliderOptions options = *this;
    options.readout = std::move(text);
    options.readoutWidth = width;
    return options;
}

SliderOptions SliderOptions::toned(Tone tone) const {
    SliderOptions options = *this;
    options.readoutTone = tone;
    return options;
}

ValueSlider::ValueSlider(SliderOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      positions_(options_.step > 0 ? wholeSteps(options_.lower, options_.upper, options_.step)
                                   : SliderOptions::kResolution),
      value_(options_.lower),
      slider_(new PanelSlider(this)) {
    options_.upper = std::max(options_.upper, options_.lower);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.title.isEmpty()) {
        title_ = new QLabel(options_.title, this);
        title_->setTextFormat(Qt::PlainText);
        title_->setFont(systemFont(11, QFont::Medium));
        title_->setContentsMargins(0, 0, 0, 6);
        setTextColor(title_, Theme::textPrimary());
        column->addWidget(title_);
    }

    // The caption or symbol before the track keeps 8 px from it, as the rows under a header do.
    auto* outer = new QHBoxLayout;
    outer->setSpacing(8);
    if (!options_.caption.isEmpty()) {
        caption_ = captionLabel(options_.caption, this);
        setTextColor(caption_, toneColor(options_.captionTone));
        if (options_.captionWidth > 0) caption_->setFixedWidth(options_.captionWidth);
        outer->addWidget(caption_);
    }
    if (!options_.leadingSymbol.isEmpty()) {
        outer->addWidget(symbolLabel(options_.leadingSymbol, this));
        slider_->setAccessibleName(options_.leadingSymbol);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(options_.spacing);
    slider_->setRange(0, positions_);
    if (options_.step > 0) {
        slider_->setPageStep(std::max(1, positions_ / 10));
    } else {
        slider_->setSingleStep(positions_ / 100);
        slider_->setPageStep(positions_ / 10);
    }
    row->addWidget(slider_, 1);
    if (options_.readoutWidth > 0) {
        readout_ = new SliderReadout(options_.readoutWidth, toneColor(options_.readoutTone), this);
        readout_->setAlignment(options_.readoutAlignment);
        row->addWidget(readout_);
    }
    if (!options_.trailingSymbol.isEmpty()) row->addWidget(symbolLabel(options_.trailingSymbol, this));
    if (options_.reset == SliderOptions::Reset::button) {
        reset_ = makeResetButton(this);
        row->addWidget(reset_);
        connect(reset_, &QPushButton::clicked, this, &ValueSlider::resetRequested);
    }
    outer->addLayout(row, 1);
    column->addLayout(outer);

    showReadout();
    connect(slider_, &QSlider::valueChanged, this, [this](int n) {
        value_ = valueAt(n);
        showReadout();
        emit valueEdited(value_);
    });
    connect(slider_, &QSlider::sliderPressed, this, &ValueSlider::editStarted);
    connect(slider_, &QSlider::sliderReleased, this, &ValueSlider::editFinished);
}

double ValueSlider::valueAt(int n) const {
    const double lower = options_.lower;
    const double upper = options_.upper;
    if (options_.step > 0) return std::min(upper, lower + std::clamp(n, 0, positions_) * options_.step);
    if (n >= positions_) return upper;
    return lower + (upper - lower) * double(std::max(n, 0)) / double(positions_);
}

void ValueSlider::setValue(double value) {
    value_ = value;
    placeKnob();
    showReadout();
}

void ValueSlider::placeKnob() {
    const double lower = options_.lower;
    const double span = options_.upper - lower;
    const double position = options_.step > 0
                                ? (positions_ == 0 ? 0 : std::round((value_ - lower) / options_.step))
                                : (span > 0 ? std::clamp((value_ - lower) / span, 0.0, 1.0) : 0) * positions_;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(std::isfinite(position)
                          ? static_cast<int>(std::lround(std::clamp(position, 0.0, double(positions_))))
                          : 0);
}

void ValueSlider::setRange(double lower, double upper) {
    options_.lower = lower;
    options_.upper = std::max(upper, lower);
    if (options_.step > 0) {
        positions_ = wholeSteps(options_.lower, options_.upper, options_.step);
        const QSignalBlocker quiet(slider_);
        slider_->setRange(0, positions_);
    }
    setValue(value_);
}

void ValueSlider::setDisplayValue(std::optional<double> displayValue) {
    displayValue_ = displayValue;
    showReadout();
}

QString ValueSlider::readoutText() const { return readout_ ? readout_->text() : QString(); }

QSlider* ValueSlider::slider() const { return slider_; }

bool ValueSlider::isEditing() const { return slider_->isSliderDown(); }

void ValueSlider::showReadout() {
    if (!readout_) return;
    const double shown = displayValue_.value_or(value_ * options_.displayMultiplier);
    readout_->setText(options_.readout ? options_.readout(shown) : formatReadout(options_.format, shown));
}

}  // namespace zelvo::controls
