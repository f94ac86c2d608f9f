#include "editor/kit/PanelBindings.h"

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/ValueSlider.h"
#include "editor/kit/UndoPreferences.h"

#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>

#include <algorithm>

namespace zelvo {

PanelBindings::PanelBindings(EditorState& editor, QObject* panel) : QObject(panel), editor_(editor) {
    kit::followUndoInPreferences(editor);
}

void PanelBindings::bind(QAbstractButton* button, const Binding<bool>& binding) {
    watch(binding);
    connect(button, &QAbstractButton::clicked, this, [binding](bool on) { binding.write(on); });
    addRefresher([button, binding] {
        if (const std::optional<bool> on = binding.read()) {
            const QSignalBlocker quiet(button);
            button->setChecked(*on);
        }
    });
}

void PanelBindings::bind(controls::ValueSlider* slider, const Binding<double>& binding) {
    watch(binding);
    connect(slider, &controls::ValueSlider::editStarted, this, [binding] { binding.beginDrag(); });
    connect(slider, &controls::ValueSlider::editFinished, this, [binding] { binding.endDrag(); });
    connect(slider, &controls::ValueSlider::valueEdited, this, [binding](double value) { binding.write(value); });
    addRefresher([slider, binding] {
        if (slider->isEditing()) return;
        if (const std::optional<double> value = binding.read()) slider->setValue(*value);
    });
}

void PanelBindings::bind(controls::ColorWell* well, const Binding<CodableColor>& binding) {
    watch(binding);
    connect(well, &controls::ColorWell::colorChosen, this,
            [binding](const QColor& color) {
                if (!color.isValid()) return;
                CodableColor opaque = controls::fromQColor(color);
                opaque.alpha = 1;
                binding.write(opaque);
            });
    addRefresher([well, binding] {
        if (const std::optional<CodableColor> color = binding.read()) well->setColor(controls::toQColor(*color));
    });
}

void PanelBindings::bind(controls::AlphaColorWell* well, const Binding<CodableColor>& binding) {
    watch(binding);
    connect(well, &controls::AlphaColorWell::colorChosen, this, [binding](const CodableColor& color) { binding.write(color); });
    addRefresher([well, binding] {
        if (const std::optional<CodableColor> color = binding.read()) well->setColor(*color);
    });
}

void PanelBindings::onRefresh(std::function<void()> refresh) { addRefresher(std::move(refresh)); }

void PanelBindings::watch(EditorNotice notice) {
    if (std::find(watched_.begin(), watched_.end(), notice) != watched_.end()) return;
    watched_.push_back(notice);
    connect(&editor_, notice, this, &PanelBindings::scheduleRefresh);
}

void PanelBindings::watch(Timeline::Property property) {
    if (std::find(watchedTimeline_.begin(), watchedTimeline_.end(), property) != watchedTimeline_.end()) return;
    if (watchedTimeline_.empty())
        connect(&editor_, &EditorState::timelinePropertyChanged, this, [this](Timeline::Property changed) {
            if (std::find(watchedTimeline_.begin(), watchedTimeline_.end(), changed) != watchedTimeline_.end())
                scheduleRefresh();
        });
    watchedTimeline_.push_back(property);
}

void PanelBindings::addRefresher(std::function<void()> refresher) {
    refresher();
    refreshers_.push_back(std::move(refresher));
}

void PanelBindings::scheduleRefresh() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        refresh();
    });
}

void PanelBindings::refresh() {
    ++refreshCount_;
    for (const auto& refresher : refreshers_) refresher();
    emit refreshed();
}

}  // namespace zelvo
