#include "editor/inspectors/InspectorParts.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/InspectorRow.h"
#include "editor/controls/StepSlider.h"
#include "ui/Theme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {

QWidget* stepRow(const StepRowSpec& spec, PanelBindings& bindings, const Binding<double>& binding, QWidget* parent) {
    auto* slider = new controls::StepSlider(spec.lower, spec.upper, spec.step, QString::fromUtf8(spec.format));
    bindings.bindSlider(slider, binding);
    if (const std::optional<double> scale = spec.displayScale) {
        // The readout follows the knob during a drag and the field after any other change.
        QObject::connect(slider, &controls::StepSlider::valueEdited, slider,
                         [slider, s = *scale](double value) { slider->setDisplayValue(value * s); });
        bindings.onRefresh([slider, binding, s = *scale] {
            if (const std::optional<double> value = binding.read(); value && !slider->isEditing())
                slider->setDisplayValue(*value * s);
        });
    }
    return new controls::InspectorRow(QString::fromUtf8(spec.label), slider, parent);
}

controls::StepSlider* stepSliderOf(QWidget* row) {
    auto* inspectorRow = qobject_cast<controls::InspectorRow*>(row);
    return inspectorRow != nullptr ? qobject_cast<controls::StepSlider*>(inspectorRow->content()) : nullptr;
}

QVBoxLayout* inspectorColumn(QWidget* view, int spacing) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QLabel* footnoteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(controls::caption2Font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    label->setPalette(palette);
    return label;
}

QLabel* panelHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::captionFont());
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

QColor inspectorAccent(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

}  // namespace zelvo
