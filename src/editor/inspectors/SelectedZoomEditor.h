#pragma once
// The "Selected zoom" block at the top of the cursor panel: the start and length of the click zoom
// selected on the timeline, each a slider whose drag is one undo step (state/ZoomEditing.h keeps
// the events in time order and holds the start's range for the whole drag), and the way back to
// the default length. Main thread.

#include "state/ZoomEditing.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace zelvo {

namespace controls {
class ValueSlider;
}

class SelectedZoomEditor final : public QWidget {
    Q_OBJECT
public:
    explicit SelectedZoomEditor(EditorState& editor, QWidget* parent = nullptr);
    // Shows the selected zoom's values; a slider being dragged keeps its own.
    void refresh();

    controls::ValueSlider* startRow() const { return start_; }
    controls::ValueSlider* lengthRow() const { return length_; }
    QPushButton* resetButton() const { return reset_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showAccent();
    void wire(controls::ValueSlider* row, ZoomTimingDrag& drag);

    EditorState& editor_;
    controls::ValueSlider* start_;
    controls::ValueSlider* length_;
    QPushButton* reset_;
    QString resetAccent_;
    ZoomTimingDrag startDrag_{ZoomTimingDrag::Field::start};
    ZoomTimingDrag lengthDrag_{ZoomTimingDrag::Field::length};
};

}  // namespace zelvo
