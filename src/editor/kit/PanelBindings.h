#pragma once
// A panel's bound controls: each control shows its binding's field and writes its user's changes
// through it (a slider's press and release bracket one drag, so a drag is one undo step). When the
// editor announces a change of any bound field the panel refreshes every control in place once,
// on the next turn of the event loop however many notices came, without building anything anew;
// controls the user is dragging keep their own position. Main thread.

#include "editor/kit/Binding.h"

#include <QtCore/QObject>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <vector>

namespace zelvo {

namespace controls {
class AlphaColorWell;
class ColorWell;
class SegmentedPicker;
class ValueSlider;
}  // namespace controls

class PanelBindings final : public QObject {
    Q_OBJECT
public:
    // Owned by the panel it refreshes.
    PanelBindings(EditorState& editor, QObject* panel);

    // A switch or check box.
    void bind(QAbstractButton* button, const Binding<bool>& binding);
    // A slider: its press and release bracket one drag.
    void bind(controls::ValueSlider* slider, const Binding<double>& binding);
    // An opaque colour well (the layer, camera and background wells store alpha 1).
    void bind(controls::ColorWell* well, const Binding<CodableColor>& binding);
    // A colour well with opacity (the cursor's colours keep theirs).
    void bind(controls::AlphaColorWell* well, const Binding<CodableColor>& binding);
    // A segmented picker over `cases` in order.
    template <class E>
    void bindChoice(controls::SegmentedPicker* picker, const Binding<E>& binding, std::vector<E> cases);

    // A part of the panel that is not one control refreshes with the rest.
    void onRefresh(std::function<void()> refresh);
    // Refreshes too when this notice comes (a field read by an `onRefresh` part).
    void watch(EditorNotice notice);
    // Refreshes too when this part of the timeline changes (its gestures, its cursor events, its
    // duration); the timeline's other parts, the playhead above all, refresh nothing.
    void watch(Timeline::Property property);
    template <class T>
    void watch(const Binding<T>& binding) {
        for (EditorNotice notice : binding.notices()) watch(notice);
    }

    // Reads every binding again now.
    void refresh();
    int refreshCount() const { return refreshCount_; }

signals:
    void refreshed();

private:
    void scheduleRefresh();
    void addRefresher(std::function<void()> refresher);

    EditorState& editor_;
    std::vector<std::function<void()>> refreshers_;
    std::vector<EditorNotice> watched_;  // member pointers: equality, no order
    std::vector<Timeline::Property> watchedTimeline_;
    bool scheduled_ = false;
    int refreshCount_ = 0;
};

// Index of `value` in `cases`, or -1.
template <class E>
int caseIndex(const std::vector<E>& cases, const E& value) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == value) return static_cast<int>(i);
    return -1;
}

}  // namespace zelvo

#include "editor/controls/PanelControls.h"

namespace zelvo {

template <class E>
void PanelBindings::bindChoice(controls::SegmentedPicker* picker, const Binding<E>& binding, std::vector<E> cases) {
    watch(binding);
    connect(picker, &controls::SegmentedPicker::currentIndexChanged, this, [binding, cases](int index) {
        if (index >= 0 && index < static_cast<int>(cases.size())) binding.write(cases[static_cast<std::size_t>(index)]);
    });
    addRefresher([picker, binding, cases] {
        if (const std::optional<E> value = binding.read()) {
            const int index = caseIndex(cases, *value);
            if (index >= 0) picker->setCurrentIndex(index);
        }
    });
}

}  // namespace zelvo
