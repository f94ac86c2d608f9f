#include "editor/inspectors/SelectedZoomEditor.h"

#include "editor/controls/ControlFonts.h"
#include "editor/controls/PanelControls.h"
#include "editor/controls/PanelSectionHeader.h"
#include "editor/controls/ValueSlider.h"
#include "editor/inspectors/InspectorParts.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace zelvo {
namespace {

constexpr double kMaxZoomLength = 12.0;

controls::ValueSlider* timingRow(const QString& caption, double lower, double upper, QWidget* parent) {
    return new controls::ValueSlider(
        controls::SliderOptions::continuous(lower, upper, QStringLiteral("%.1fs")).withoutReset().captioned(caption, 52),
        parent);
}

}  // namespace

SelectedZoomEditor::SelectedZoomEditor(EditorState& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      start_(timingRow(QStringLiteral("Start"), 0, 0.1, this)),
      length_(timingRow(QStringLiteral("Length"), kMinZoomDuration, kMaxZoomLength, this)),
      reset_(new QPushButton(QStringLiteral("Reset length to default"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new controls::PanelSectionHeader(QStringLiteral("Selected zoom"), this));
    column->addWidget(panelInset(start_, this));
    column->addWidget(panelInset(length_, this));

    reset_->setFlat(true);
    reset_->setFont(controls::captionFont());
    reset_->setCursor(Qt::PointingHandCursor);
    column->addWidget(panelInset(reset_, this));

    QLabel* note = footnoteLabel(
        QStringLiteral("Set this zoom's start and how long it holds. You can also drag its edges on the timeline."), this);
    QColor noteColor = Theme::textSecondary();
    noteColor.setAlphaF(0.8f);
    setTextColor(note, noteColor);
    column->addWidget(panelInset(note, this));

    wire(start_, startDrag_);
    wire(length_, lengthDrag_);
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (const std::optional<CursorEvent> zoom = selectedZoom(editor_)) resetZoomDuration(editor_, zoom->id);
    });
}

void SelectedZoomEditor::wire(controls::ValueSlider* row, ZoomTimingDrag& drag) {
    // A press and its release bracket one drag; a step without a press (a key, the wheel) is an
    // edit of its own.
    connect(row, &controls::ValueSlider::valueEdited, this, [this, row, &drag](double value) {
        drag.change(editor_, value);
        if (!row->isEditing()) drag.end(editor_);
    });
    connect(row, &controls::ValueSlider::editFinished, this, [this, &drag] { drag.end(editor_); });
}

void SelectedZoomEditor::refresh() {
    const std::optional<CursorEvent> zoom = selectedZoom(editor_);
    const CursorSettings& settings = editor_.cursorSettings();
    if (!start_->isEditing()) {
        start_->setRange(0, startDrag_.startRangeEnd(editor_));
        if (zoom) start_->setValue(zoom->timestamp);
    }
    if (!length_->isEditing()) length_->setValue(zoom ? zoomDuration(*zoom, settings) : settings.clickZoomDuration);
    reset_->setVisible(zoom && zoom->zoomDurationOverride);
    showAccent();
}

void SelectedZoomEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) showAccent();
}

// The button in the accent of the palette the panel is shown with, which its host may set after
// building it.
void SelectedZoomEditor::showAccent() {
    const QString accent = inspectorAccent(this).name();
    if (accent != resetAccent_) {
        resetAccent_ = accent;
        reset_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                             "padding: 0; text-align: left; }")
                                  .arg(accent));
    }
}

}  // namespace zelvo
