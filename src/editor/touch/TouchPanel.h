#pragma once
// The right panel's Touch view, top to bottom: buttons that add a gesture of each kind at the
// playhead, the list of the project's gestures by start time (a press selects one and moves the
// playhead to its middle), the selected gesture's kind, fingers, direction and duration with its
// delete button, and the style of all gestures. It is built once and refreshes in place once per
// turn of the event loop after the gestures, the selection or the style change. Main thread.

#include "model/TouchGesture.h"

#include <QtWidgets/QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace zelvo {

class EditorState;
class PanelBindings;

namespace controls {
class AlphaColorWell;
class ValueSlider;
class ToggleSwitch;
}  // namespace controls

namespace touch {
class FingerStepper;
class SymbolButton;
class TouchGestureListView;
}  // namespace touch

class TouchPanel final : public QWidget {
    Q_OBJECT
public:
    enum class StyleSlider { size, fillOpacity, outline, holdGrowth, trailLength, trailWidth };

    explicit TouchPanel(EditorState& editor, QWidget* parent = nullptr);

    // Parts the tests drive; each exists for the panel's whole life.
    touch::SymbolButton* addButton(TouchGestureKind kind) const { return addButtons_[std::size_t(kind)]; }
    QLabel* helpText() const { return help_; }
    QWidget* listSection() const { return listSection_; }
    touch::TouchGestureListView* gestureList() const { return list_; }
    QWidget* timingSection() const { return timingSection_; }
    touch::SymbolButton* kindCell(TouchGestureKind kind) const { return kindCells_[std::size_t(kind)]; }
    QLabel* startText() const { return startText_; }
    QWidget* fingersRow() const { return fingersRow_; }
    touch::FingerStepper* fingerStepper() const { return fingers_; }
    QWidget* directionRow() const { return directionRow_; }
    touch::SymbolButton* directionButton(TouchDirection d) const { return directionButtons_[std::size_t(d)]; }
    controls::ValueSlider* durationRow() const { return duration_; }
    QPushButton* deleteButton() const { return delete_; }
    QWidget* styleSection() const { return styleSection_; }
    controls::AlphaColorWell* colorWell() const { return color_; }
    controls::ValueSlider* styleSlider(StyleSlider which) const { return styleSliders_[std::size_t(which)]; }
    controls::ToggleSwitch* rippleSwitch() const { return ripple_; }
    controls::ToggleSwitch* trailSwitch() const { return trail_; }
    QWidget* trailRows() const { return trailRows_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    QWidget* buildAddSection();
    QWidget* buildListSection();
    QWidget* buildTimingSection();
    QWidget* buildStyleSection();
    void refreshParts();

    EditorState& editor_;
    PanelBindings* bindings_;
    int captionWidth_ = 0;

    std::array<touch::SymbolButton*, 8> addButtons_{};
    QLabel* help_ = nullptr;
    QWidget* listSection_ = nullptr;
    touch::TouchGestureListView* list_ = nullptr;
    QWidget* timingSection_ = nullptr;
    std::array<touch::SymbolButton*, 8> kindCells_{};
    QLabel* startText_ = nullptr;
    QWidget* fingersRow_ = nullptr;
    touch::FingerStepper* fingers_ = nullptr;
    QWidget* directionRow_ = nullptr;
    std::array<touch::SymbolButton*, 4> directionButtons_{};
    controls::ValueSlider* duration_ = nullptr;
    QPushButton* delete_ = nullptr;
    QWidget* styleSection_ = nullptr;
    controls::AlphaColorWell* color_ = nullptr;
    std::array<controls::ValueSlider*, 6> styleSliders_{};
    controls::ToggleSwitch* ripple_ = nullptr;
    controls::ToggleSwitch* trail_ = nullptr;
    QWidget* trailRows_ = nullptr;
};

}  // namespace zelvo
