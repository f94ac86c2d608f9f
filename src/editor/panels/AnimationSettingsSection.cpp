#include "editor/panels/AnimationSettingsSection.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/DisclosureGroup.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/ValueSlider.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/ChoiceButton.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace zelvo {
namespace {

using Screen = AnimationSettings::ScreenAnimationStyle;
using Cursor = AnimationSettings::CursorAnimationStyle;

// The group that holds the section insets it already.
constexpr int kInset = 0;

controls::PanelSectionHeader* header(const QString& title, QWidget* parent) {
    auto* label = new controls::PanelSectionHeader(title, parent);
    label->setContentsMargins(kInset, 0, kInset, 6);
    return label;
}

template <class E>
QHBoxLayout* styleRow(const std::vector<std::pair<E, QString>>& cases, const ChoiceButtonLook& look,
                      const Binding<E>& binding, PanelBindings& bindings, std::vector<QAbstractButton*>& buttons,
                      QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(look.spacing);
    for (const auto& [value, title] : cases) {
        auto* button = new ChoiceButton(title, look, parent);
        row->addWidget(button, 1);
        buttons.push_back(button);
        // Pressing the current style again leaves the button selected.
        QObject::connect(button, &QAbstractButton::clicked, &bindings, [button, binding, choice = value] {
            button->setChecked(true);
            binding.write(choice);
        });
        bindings.onRefresh([button, binding, choice = value] {
            button->setChecked(binding.read() == std::optional<E>(choice));
        });
    }
    bindings.watch(binding);
    return row;
}

// A slider row with a "Reset" that puts `resetValue` back as one change.
controls::ValueSlider* sliderRow(const controls::SliderOptions& options, const Binding<double>& binding,
                                 double resetValue, PanelBindings& bindings, QWidget* parent) {
    auto* row = new controls::ValueSlider(options, parent);
    bindings.bind(row, binding);
    QObject::connect(row, &controls::ValueSlider::resetRequested, &bindings,
                     [binding, resetValue] { binding.write(resetValue); });
    return row;
}



}  // namespace

AnimationSettingsSection::AnimationSettingsSection(EditorState& editor, QWidget* parent)
    : QWidget(parent), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    const ChoiceButtonLook screenLook{controls::subheadlineFont(), 9, 8, 8};
    const ChoiceButtonLook cursorLook{controls::systemFont(11), 7, 7, 6};

    column->addWidget(header(QStringLiteral("Screen animation"), this));
    column->addLayout(styleRow<Screen>({{Screen::focused, QStringLiteral("Focused")},
                                        {Screen::smooth, QStringLiteral("Smooth")}},
                                       screenLook, bind::field(editor, records::animation, &AnimationSettings::screenStyle),
                                       *bindings_, screenButtons_, this));
    column->addSpacing(20);

    column->addWidget(header(QStringLiteral("Cursor animation"), this));
    column->addLayout(styleRow<Cursor>({{Cursor::smooth, QStringLiteral("Smooth")},
                                        {Cursor::medium, QStringLiteral("Medium")},
                                        {Cursor::rapid, QStringLiteral("Rapid")},
                                        {Cursor::none, QStringLiteral("None")}},
                                       cursorLook, bind::field(editor, records::animation, &AnimationSettings::cursorStyle),
                                       *bindings_, cursorButtons_, this));
    column->addSpacing(20);

    column->addSpacing(4);
    column->addWidget(controls::divider(this));
    column->addSpacing(4);

    column->addWidget(header(QStringLiteral("Motion blur"), this));
    // "Reset" turns the blur off rather than going back to the start value.
    blur_ = sliderRow(controls::SliderOptions::continuous(0, 1, QStringLiteral("%.0f%%"), 100),
                      bind::field(editor, records::animation, &AnimationSettings::motionBlur), 0, *bindings_, this);
    column->addWidget(blur_);
    column->addSpacing(10);

    advanced_ = new controls::DisclosureGroup(QStringLiteral("Advanced motion blur"), this);
    advanced_->header()->setFont(controls::subheadlineFont());
    advanced_->setTitleColor(Theme::textSecondary());
    advanced_->setExpanded(false);
    advanced_->contentLayout()->setContentsMargins(0, 8, 0, 4);
    advanced_->contentLayout()->setSpacing(10);
    angle_ = sliderRow(controls::SliderOptions::continuous(-180, 180, QStringLiteral("%.0f°")).captioned(QStringLiteral("Angle"), 50),
                       bind::field(editor, records::animation, &AnimationSettings::motionBlurAngle), 0, *bindings_,
                       advanced_->content());
    advanced_->contentLayout()->addWidget(angle_);
    // The slider moves in whole samples; its value is stored as its integer part.
    const Binding<double> samples =
        bind::field(editor, records::animation, &AnimationSettings::motionBlurSamples)
            .part<double>([](const std::int64_t& n) { return static_cast<double>(n); },
                          [](std::int64_t& n, const double& v) { n = static_cast<std::int64_t>(std::trunc(v)); });
    samples_ = sliderRow(controls::SliderOptions::continuous(2, 16, QStringLiteral("%.0f")).captioned(QStringLiteral("Samples"), 50),
                         samples, 8, *bindings_, advanced_->content());
    connect(samples_, &controls::ValueSlider::valueEdited, this, [this](double v) { samples_->setValue(std::trunc(v)); });
    advanced_->contentLayout()->addWidget(samples_);
    column->addWidget(advanced_);
    column->addSpacing(24);

    bindings_->refresh();
}

}  // namespace zelvo
