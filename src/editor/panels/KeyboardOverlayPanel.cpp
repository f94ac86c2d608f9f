#include "editor/panels/KeyboardOverlayPanel.h"

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/PanelSlider.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/ChoiceButton.h"
#include "editor/panels/KeysStylePreview.h"
#include "editor/panels/PanelRows.h"
#include "ui/Theme.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

using Settings = KeyboardOverlaySettings;
using Style = Settings::OverlayStyle;
using Position = Settings::OverlayPosition;

constexpr double kDefaultFontSize = 18;
constexpr double kDefaultOpacity = 1.0;
constexpr double kDefaultDuration = 2.0;
// Below the switch while the overlay is off.
constexpr int kOffSpace = 24;

controls::PanelToggleRow* toggleRow(const QString& title, const Binding<bool>& binding, PanelBindings& bindings,
                                    QWidget* parent) {
    auto* row = new controls::PanelToggleRow(title, binding.valueOr(false), parent);
    bindings.bind(row->toggle(), binding);
    return row;
}

// Buttons over the cases of `E`, current when the field holds their case; a press writes its case
// (the current one too, which changes nothing).
template <class E>
void choiceButtons(const std::vector<E>& cases, const ChoiceButtonLook& look, const Binding<E>& binding,
                   PanelBindings& bindings, std::vector<QAbstractButton*>& buttons, QWidget* parent) {
    for (const E& value : cases) {
        auto* button = new ChoiceButton(QString::fromUtf8(rawValue(value).data(), static_cast<qsizetype>(rawValue(value).size())), look, parent);
        buttons.push_back(button);
        QObject::connect(button, &QAbstractButton::clicked, &bindings, [button, binding, value] {
            button->setChecked(true);
            binding.write(value);
        });
        bindings.onRefresh([button, binding, value] { button->setChecked(binding.read() == std::optional<E>(value)); });
    }
    bindings.watch(binding);
}

QWidget* colorRow(const QString& title, controls::AlphaColorWell*& well, const Binding<CodableColor>& binding,
                  PanelBindings& bindings, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kPanelInset, 6, kPanelInset, 6);
    QLabel* label = rowLabel(title, false, row);
    label->setFont(controls::subheadlineFont());
    layout->addWidget(label);
    layout->addStretch(1);
    well = new controls::AlphaColorWell(row);
    well->setFixedSize(28, 28);
    well->setAccessibleName(title);
    layout->addWidget(well);
    bindings.bind(well, binding);
    return row;
}

// A stepped slider with a "Reset" that writes `resetValue` as one change; its number sits in the box
// the opacity row has, so the three tracks and their numbers line up.
controls::ValueSlider* stepRow(QPushButton*& reset, double lower, double upper, double step, const QString& format,
                               const Binding<double>& binding, double resetValue, PanelBindings& bindings,
                               QWidget* parent) {
    controls::SliderOptions options = controls::SliderOptions::stepped(lower, upper, step, format);
    options.readoutWidth = controls::SliderOptions::kContinuousReadoutWidth;
    options.readoutTone = controls::SliderOptions::Tone::secondary;
    options.reset = controls::SliderOptions::Reset::button;
    auto* slider = new controls::ValueSlider(options, parent);
    reset = slider->resetButton();
    bindings.bind(slider, binding);
    QObject::connect(slider, &controls::ValueSlider::resetRequested, &bindings,
                     [binding, resetValue] { binding.write(resetValue); });
    return slider;
}

QWidget* header(const QString& title, QWidget* parent) { return new controls::PanelSectionHeader(title, parent); }

}  // namespace

KeyboardOverlayPanel::KeyboardOverlayPanel(EditorState& editor, QWidget* parent)
    : QWidget(parent), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const Binding<bool> enabled = bind::field(editor, &Settings::isEnabled);
    enabled_ = toggleRow(QStringLiteral("Show key overlay"), enabled, *bindings_, this);
    column->addWidget(enabled_);

    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    column->addWidget(details_);
    offSpace_ = new QWidget(this);
    offSpace_->setFixedHeight(kOffSpace);
    column->addWidget(offSpace_);
    column->addStretch(1);

    details->addWidget(panelDivider(details_, 6, 6, 0));
    details->addWidget(header(QStringLiteral("Capture"), details_));
    capture_ = {toggleRow(QStringLiteral("Regular typing"), bind::field(editor, &Settings::showRegularKeys), *bindings_,
                          details_),
                toggleRow(QStringLiteral("Modifier keys (Ctrl Alt Shift Super)"), bind::field(editor, &Settings::showModifierKeys), *bindings_, details_),
                toggleRow(QStringLiteral("Keyboard shortcuts"), bind::field(editor, &Settings::showShortcuts),
                          *bindings_, details_)};
    for (auto* row : capture_) details->addWidget(row);

    details->addWidget(panelDivider(details_, 6, 6, 0));
    details->addWidget(header(QStringLiteral("Style"), details_));
    auto* styleBox = new QWidget(details_);
    auto* styleRow = new QHBoxLayout(styleBox);
    styleRow->setContentsMargins(kPanelInset, 0, kPanelInset, 16);
    styleRow->setSpacing(6);
    choiceButtons<Style>({Style::floating, Style::pill, Style::minimal}, {controls::subheadlineFont(), 9, 8, 6},
                         bind::field(editor, &Settings::style), *bindings_, styles_, styleBox);
    for (auto* button : styles_) styleRow->addWidget(button, 1);
    details->addWidget(styleBox);

    auto* previewBox = new QWidget(details_);
    auto* previewRow = new QHBoxLayout(previewBox);
    previewRow->setContentsMargins(kPanelInset, 0, kPanelInset, 16);
    preview_ = new KeysStylePreview(previewBox);
    previewRow->addWidget(preview_, 0, Qt::AlignHCenter);
    details->addWidget(previewBox);
    const Binding<Settings> overlay = bind::record(editor, records::keyboardOverlay);
    bindings_->onRefresh([this, overlay] {
        if (const std::optional<Settings> s = overlay.read()) preview_->setLook(s->style, s->textColor, s->backgroundColor);
    });

    details->addWidget(panelDivider(details_, 4, 4, 0));
    details->addWidget(header(QStringLiteral("Position"), details_));
    auto* positionBox = new QWidget(details_);
    auto* grid = new QGridLayout(positionBox);
    grid->setContentsMargins(kPanelInset, 0, kPanelInset, 16);
    grid->setVerticalSpacing(6);
    choiceButtons<Position>({Position::bottomCenter, Position::bottomLeft, Position::bottomRight, Position::topCenter},
                            {controls::systemFont(11, QFont::Medium), 8, 8, 6},
                            bind::field(editor, &Settings::position), *bindings_, positions_, positionBox);
    for (std::size_t i = 0; i < positions_.size(); ++i)
        grid->addWidget(positions_[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    details->addWidget(positionBox);

    details->addWidget(panelDivider(details_, 4, 4, 0));
    details->addWidget(header(QStringLiteral("Appearance"), details_));
    details->addWidget(colorRow(QStringLiteral("Text color"), textWell_, bind::field(editor, &Settings::textColor),
                                *bindings_, details_));
    details->addWidget(colorRow(QStringLiteral("Key background"), backgroundWell_,
                                bind::field(editor, &Settings::backgroundColor), *bindings_, details_));

    details->addSpacing(8);
    details->addWidget(header(QStringLiteral("Font size"), details_));
    details->addWidget(panelInset(fontSize_ = stepRow(fontSizeReset_, 10, 40, 1, QStringLiteral("%.0f pt"),
                                        bind::field(editor, &Settings::fontSize), kDefaultFontSize, *bindings_,
                                        details_), details_, 12));

    details->addWidget(header(QStringLiteral("Opacity"), details_));
    opacity_ = new controls::ValueSlider(controls::SliderOptions::continuous(0.1, 1.0, QStringLiteral("%.0f%%"), 100), details_);
    const Binding<double> opacity = bind::field(editor, &Settings::opacity);
    bindings_->bind(opacity_, opacity);
    connect(opacity_, &controls::ValueSlider::resetRequested, bindings_, [opacity] { opacity.write(kDefaultOpacity); });
    details->addWidget(panelInset(opacity_, details_, 12));

    details->addWidget(panelDivider(details_, 4, 4, 0));
    details->addWidget(header(QStringLiteral("Fade out after"), details_));
    details->addWidget(panelInset(duration_ = stepRow(durationReset_, 0.5, 5.0, 0.5, QStringLiteral("%.1fs"),
                                        bind::field(editor, &Settings::displayDuration), kDefaultDuration,
                                        *bindings_, details_), details_, 24));

    // The details and the space below the switch follow the switch alone; a change of the switch
    // opens or closes them over 0.2 s, the first showing at once.
    reveal_ = new QVariantAnimation(this);
    reveal_->setDuration(kRevealMilliseconds);
    reveal_->setEasingCurve(QEasingCurve::InOutQuad);
    reveal_->setStartValue(0.0);
    reveal_->setEndValue(1.0);
    connect(reveal_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (reveal_->state() == QAbstractAnimation::Running) showOpen(value.toDouble());
    });
    connect(reveal_, &QVariantAnimation::finished, this, [this] { showOpen(shownOn_.value_or(false) ? 1.0 : 0.0); });
    bindings_->onRefresh([this, enabled] {
        const bool on = enabled.valueOr(false);
        if (shownOn_ == on) return;
        const bool first = !shownOn_.has_value();
        shownOn_ = on;
        if (first) {
            showOpen(on ? 1.0 : 0.0);
            return;
        }
        // From where the details stand now, which an unfinished reveal leaves part of the way.
        const double from = reveal_->state() == QAbstractAnimation::Running ? reveal_->currentValue().toDouble() : (on ? 0.0 : 1.0);
        reveal_->stop();
        reveal_->setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        showOpen(from);
        reveal_->start();
        reveal_->setCurrentTime(int(std::round(from * kRevealMilliseconds)));
    });
    bindings_->refresh();
}

void KeyboardOverlayPanel::showOpen(double open) {
    open = std::clamp(open, 0.0, 1.0);
    // Shown from the start of an opening, hidden at the end of a closing.
    details_->setVisible(open > 0 || shownOn_.value_or(false));
    details_->setMaximumHeight(open >= 1 ? QWIDGETSIZE_MAX : int(std::round(open * details_->sizeHint().height())));
    offSpace_->setVisible(open < 1);
    offSpace_->setFixedHeight(int(std::round((1 - open) * kOffSpace)));
}

}  // namespace zelvo
