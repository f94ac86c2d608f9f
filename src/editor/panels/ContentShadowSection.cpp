#include "editor/panels/ContentShadowSection.h"

#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/kit/PanelBindings.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

controls::ValueSlider* shadowRow(const QString& title, double upper, const QString& format, double multiplier,
                               const Binding<double>& binding, PanelBindings& bindings, QVBoxLayout* column,
                               QWidget* parent) {
    // The group that holds the section insets it.
    auto* slider = new controls::ValueSlider(
        controls::SliderOptions::continuous(0, upper, format, multiplier).withoutReset().captioned(title), parent);
    bindings.bind(slider, binding);
    column->addWidget(slider);
    return slider;
}

}  // namespace

ContentShadowSection::ContentShadowSection(EditorState& editor, QWidget* parent)
    : QWidget(parent), bindings_(new PanelBindings(editor, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    opacity_ = shadowRow(QStringLiteral("Shadow Opacity"), 1, QStringLiteral("%.0f%%"), 100,
                         bind::field(editor, records::background, &BackgroundSettings::contentShadowOpacity),
                         *bindings_, column, this);
    radius_ = shadowRow(QStringLiteral("Shadow Radius"), 60, QStringLiteral("%.0f"), 1,
                        bind::field(editor, records::background, &BackgroundSettings::contentShadowRadius), *bindings_,
                        column, this);
    bindings_->refresh();
}

}  // namespace zelvo
