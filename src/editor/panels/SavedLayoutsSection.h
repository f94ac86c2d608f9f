#pragma once
// The Layouts panel's saved layouts: the "Saved Presets" rows that apply a layout, make a view
// keyframe of it or delete it, and "Save Current Layout" with its name popover. A layout that
// matches no layer changes nothing, silently. Main thread.

#include "platform/core/Uuid.h"

#include <QtWidgets/QWidget>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EditorState;
class PanelBindings;
struct Layout;
namespace controls {
class Popover;
}

class SavedLayoutsSection final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        Uuid id;
        QPushButton* apply;
        QPushButton* keyframe;
        QPushButton* remove;
    };

    SavedLayoutsSection(EditorState& editor, PanelBindings& bindings, QWidget* parent = nullptr);

    // The divider, the "Saved Presets" header and the rows; hidden while no layout is listed.
    QWidget* group() const { return group_; }
    const std::vector<Row>& rows() const { return rows_; }
    QPushButton* saveButton() const { return save_; }
    controls::Popover* savePopover() const { return popover_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

private:
    void refresh();
    void addRow(const Layout& layout);
    void buildPopover();

    EditorState& editor_;
    QWidget* group_;
    QVBoxLayout* rowColumn_;
    std::vector<Row> rows_;
    std::vector<std::pair<Uuid, std::string>> shown_;
    QPushButton* save_;
    controls::Popover* popover_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace zelvo
