#include "editor/panels/PresentationSliders.h"

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSlider.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/PanelBindings.h"
#include "editor/panels/PanelRows.h"
#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo {

namespace {

const std::vector<ShadowSettings::ShadowStyle> kStyles{ShadowSettings::ShadowStyle::solid,
                                                       ShadowSettings::ShadowStyle::gradient};
constexpr CodableColor kAddedShadowColor{1, 1, 1, 1};
// A shadow switched on while its solid shadow is invisible gets this opacity.
constexpr double kVisibleOpacity = 0.7;

QPushButton* captionButton(const QString& text, const QString& symbol, QWidget* parent) {
    QPushButton* button = symbolButton(text, symbol, 10, Theme::textSecondary(), parent);
    button->setFlat(true);
    button->setFont(controls::captionFont());
    return button;
}

QWidget* wellRow(const QString& title, controls::ColorWell* well, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowLabel(title, true, row));
    layout->addStretch(1);
    well->setParent(row);
    layout->addWidget(well);
    return row;
}

}  // namespace

bool hasScreenLayer(const std::vector<VideoLayer>& layers) {
    return std::any_of(layers.begin(), layers.end(), [](const VideoLayer& l) { return !l.isCameraLayer(); });
}

ShadowSettings screenShadow(const std::vector<VideoLayer>& layers) {
    for (const VideoLayer& layer : layers)
        if (!layer.isCameraLayer()) return layer.shadow;
    return ShadowSettings{};
}

PresentationSliders::PresentationSliders(EditorState& editor, PanelBindings& bindings, QWidget* parent)
    : QWidget(parent), editor_(editor), bindings_(bindings) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto background = [&editor](double BackgroundSettings::*member) {
        return bind::field(editor, records::background, member);
    };

    padding_ = slider(QStringLiteral("Padding"), kPadding, controls::kPercentFormat, 100,
                      background(&BackgroundSettings::contentPadding));
    column->addWidget(panelInset(padding_, this, 14));

    cornerRadius_ = slider(QStringLiteral("Rounded corners"), kCornerRadius, QStringLiteral("%.0f"), 1,
                           background(&BackgroundSettings::contentCornerRadius));
    column->addWidget(panelInset(cornerRadius_, this, 14));

    auto* switchLine = new QWidget(this);
    auto* switchLayout = new QHBoxLayout(switchLine);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addWidget(rowLabel(QStringLiteral("Shadow"), true, switchLine));
    switchLayout->addStretch(1);
    shadowSwitch_ = new controls::ToggleSwitch(switchLine);
    shadowSwitch_->setAccessibleName(QStringLiteral("Shadow"));
    switchLayout->addWidget(shadowSwitch_);
    switchRow_ = panelInset(switchLine, this, 14);
    column->addWidget(switchRow_);
    const Binding<bool> enabled = screenShadowField<bool>(
        editor, [](const ShadowSettings& s) { return s.isEnabled; },
        [](ShadowSettings& s, const bool& on) {
            s.isEnabled = on;
            if (on && s.style == ShadowSettings::ShadowStyle::solid && s.opacity < 0.01)
                s.opacity = kVisibleOpacity;
        });
    bindings_.bind(shadowSwitch_, enabled);
    connect(shadowSwitch_, &QAbstractButton::clicked, this, [this, enabled](bool on) {
        if (enabled.available())
            trackUsage(editor_, AnalyticsEvent::layerShadowToggled,
                       {{"enabled", on}, {"source", std::string("layout")}});
    });

    shadowRows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(shadowRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(shadowRows_);

    style_ =
        new controls::SegmentedPicker({QStringLiteral("Solid"), QStringLiteral("Gradient")}, shadowRows_);
    style_->setTint(Theme::brandPrimary());
    bindings_.bindChoice(style_,
                         screenShadowField<ShadowSettings::ShadowStyle>(
                             editor, [](const ShadowSettings& s) { return s.style; },
                             [](ShadowSettings& s, const ShadowSettings::ShadowStyle& v) { s.style = v; }),
                         kStyles);
    rows->addWidget(panelInset(style_, shadowRows_, 10));

    color_ = new controls::ColorWell(Qt::black);
    color_->setAccessibleName(QStringLiteral("Color"));
    colorRow_ = panelInset(wellRow(QStringLiteral("Color"), color_, shadowRows_), shadowRows_, 12);
    bindings_.bind(color_, screenShadowField<CodableColor>(
                               editor, [](const ShadowSettings& s) { return s.color; },
                               [](ShadowSettings& s, const CodableColor& c) { s.color = c; }));
    rows->addWidget(colorRow_);

    auto* gradient = new QWidget(shadowRows_);
    auto* gradientLayout = new QVBoxLayout(gradient);
    gradientLayout->setContentsMargins(0, 0, 0, 0);
    gradientLayout->setSpacing(8);
    gradientWellRows_ = new QWidget(gradient);
    auto* wellsLayout = new QVBoxLayout(gradientWellRows_);
    wellsLayout->setContentsMargins(0, 0, 0, 0);
    wellsLayout->setSpacing(8);
    gradientLayout->addWidget(gradientWellRows_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    addColor_ = captionButton(QStringLiteral("Add Color"), QStringLiteral("plus.circle"), gradient);
    removeColor_ = captionButton(QStringLiteral("Remove"), QStringLiteral("minus.circle"), gradient);
    buttons->addWidget(addColor_);
    buttons->addWidget(removeColor_);
    buttons->addStretch(1);
    gradientLayout->addLayout(buttons);
    gradientRows_ = panelInset(gradient, shadowRows_, 12);
    rows->addWidget(gradientRows_);
    const auto countBinding = [this](std::function<void(ShadowSettings&, const std::size_t&)> edit) {
        return screenShadowField<std::size_t>(
            editor_, [](const ShadowSettings& s) { return s.gradientColors.size(); }, std::move(edit));
    };
    connect(addColor_, &QPushButton::clicked, this, [countBinding] {
        const Binding<std::size_t> count = countBinding(
            [](ShadowSettings& s, const std::size_t&) { s.gradientColors.push_back(kAddedShadowColor); });
        count.write(count.valueOr(0) + 1);
    });
    connect(removeColor_, &QPushButton::clicked, this, [countBinding] {
        const Binding<std::size_t> count = countBinding([](ShadowSettings& s, const std::size_t&) {
            if (!s.gradientColors.empty()) s.gradientColors.pop_back();
        });
        const std::size_t now = count.valueOr(0);
        if (now > 0) count.write(now - 1);
    });

    const struct {
        controls::ValueSlider** row;
        QString title;
        Range range;
        QString format;
        double multiplier;
        double ShadowSettings::*member;
        int below;
    } shadowSliders[] = {
        {&opacity_, QStringLiteral("Shadow opacity"), kShadowOpacity, QStringLiteral("%.0f%%"), 100, &ShadowSettings::opacity, 12},
        {&radius_, QStringLiteral("Shadow radius"), kShadowRadius, QStringLiteral("%.0f"), 1, &ShadowSettings::radius, 12},
        {&offsetX_, QStringLiteral("Shadow offset X"), kShadowOffset, QStringLiteral("%.0f"), 1, &ShadowSettings::offsetX, 12},
        {&offsetY_, QStringLiteral("Shadow offset Y"), kShadowOffsetY, QStringLiteral("%.0f"), 1, &ShadowSettings::offsetY, 14},
    };
    for (const auto& s : shadowSliders) {
        double ShadowSettings::*const member = s.member;
        *s.row = slider(s.title, s.range, s.format, s.multiplier,
                        screenShadowField<double>(
                            editor, [member](const ShadowSettings& shadow) { return shadow.*member; },
                            [member](ShadowSettings& shadow, const double& v) { shadow.*member = v; }));
        rows->addWidget(panelInset(*s.row, shadowRows_, s.below));
    }

    blur_ = slider(QStringLiteral("Background blur"), kBackgroundBlur, QStringLiteral("%.0f"), 1,
                   background(&BackgroundSettings::backgroundBlur));
    column->addWidget(panelInset(blur_, this));

    bindings_.watch(&EditorState::layersChanged);
    bindings_.onRefresh([this] { refreshShadow(); });
}

controls::ValueSlider* PresentationSliders::slider(const QString& title, Range range, const QString& format,
                                                 double multiplier, const Binding<double>& binding) {
    auto* row = new controls::ValueSlider(controls::SliderOptions::continuous(range.lower, range.upper, format, multiplier).titled(title), this);
    bindings_.bind(row, binding);
    connect(row, &controls::ValueSlider::resetRequested, this,
            [binding, reset = range.reset] { binding.write(reset); });
    return row;
}

void PresentationSliders::refreshShadow() {
    const std::vector<VideoLayer>& layers = editor_.layers();
    const ShadowSettings shadow = screenShadow(layers);
    shadowSwitch_->setEnabled(hasScreenLayer(layers));
    shadowRows_->setVisible(shadow.isEnabled);
    switchRow_->layout()->setContentsMargins(kPanelInset, 0, kPanelInset, shadow.isEnabled ? 10 : 14);
    const bool solid = shadow.style == ShadowSettings::ShadowStyle::solid;
    colorRow_->setVisible(solid);
    gradientRows_->setVisible(!solid);
    const std::size_t count = shadow.gradientColors.size();
    if (count != gradientWells_.size()) rebuildGradientWells(count);
    for (std::size_t i = 0; i < count; ++i)
        gradientWells_[i]->setColor(controls::toQColor(shadow.gradientColors[i]));
    addColor_->setVisible(count <= 3);
    removeColor_->setVisible(count >= 3);
}

void PresentationSliders::rebuildGradientWells(std::size_t count) {
    // Wells of a list that grew or shrank; the rest of the panel stays as it is.
    for (controls::ColorWell* well : gradientWells_) {
        well->parentWidget()->hide();
        well->parentWidget()->deleteLater();
    }
    gradientWells_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        auto* well = new controls::ColorWell(Qt::white);
        well->setAccessibleName(QStringLiteral("Color %1").arg(i + 1));
        gradientWellRows_->layout()->addWidget(
            wellRow(QStringLiteral("Color %1").arg(i + 1), well, gradientWellRows_));
        const Binding<CodableColor> element = screenShadowField<CodableColor>(
            editor_,
            [i](const ShadowSettings& s) {
                return i < s.gradientColors.size() ? s.gradientColors[i] : CodableColor{};
            },
            [i](ShadowSettings& s, const CodableColor& c) {
                if (i < s.gradientColors.size()) s.gradientColors[i] = c;
            });
        connect(well, &controls::ColorWell::colorChosen, this, [element](const QColor& color) {
            if (color.isValid()) element.write(opaqueColor(color));
        });
        gradientWells_.push_back(well);
    }
}

}  // namespace zelvo
