#include "editor/panels/ContentShadowSection.h"

#include "editor/controls/PanelControls.h"
#include "editor/controls/SliderRow.h"
#include "editor/kit/PanelBindings.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

controls::SliderRow* shadowRow(const QString& title, double upper, const QString& format, double multiplier,
                               const Binding<double>& binding, PanelBindings& bindings, QVBoxLayout* column,
                               QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);  // the group that holds the section insets it
    row->addWidget(controls::captionLabel(title, parent));
    auto* slider = new controls::SliderRow(QString(), 0, upper, format, multiplier, parent);
    slider->resetButton()->hide();
    bindings.bindSlider(slider, binding);
    row->addWidget(slider, 1);
    column->addLayout(row);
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
