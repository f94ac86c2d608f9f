#pragma once
// The logo's editor under the brand panel's "Logo" switch: the set picker and the new-set form, the
// active set's "Dark", "Light" and "Color" variants with the automatic choice, and the corner, size
// and opacity. Every control writes the logo records through a binding (one undo step each, a
// slider drag one step) and reads them afresh when they change; only the new-set form is its own.
// Chosen logo files are read and brought within the logo limits on a worker. Main thread.

#include "model/LogoOverlay.h"

#include <QtWidgets/QWidget>

#include <array>
#include <cstddef>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;

namespace zelvo {

class EditorState;
class PanelBindings;

namespace kit {
class MediaChooser;
}
namespace controls {
class ValueSlider;
}  // namespace controls

class LogoSection final : public QWidget {
    Q_OBJECT
public:
    LogoSection(EditorState& editor, kit::MediaChooser* media, QWidget* parent = nullptr);

    // The picker's menu as a click opens it, built from the records now.
    QMenu* setMenu();
    QAbstractButton* setPicker() const { return picker_; }
    QString pickerTitle() const;
    // "Dark", "Light", "Color".
    QAbstractButton* variantTile(int index) const { return tiles_[static_cast<std::size_t>(index)]; }
    bool isVariantTileActive(int index) const;
    QAbstractButton* autoSwitch() const { return auto_; }
    // In the order topLeft, topRight, bottomLeft, bottomRight.
    QAbstractButton* positionButton(LogoPosition position) const;
    controls::ValueSlider* sizeRow() const { return size_; }
    controls::ValueSlider* opacityRow() const { return opacity_; }

    bool isAddingSet() const { return adding_; }
    QLineEdit* setNameField() const { return name_; }
    // "Dark", "Light", "Color".
    QAbstractButton* uploadWell(int index) const { return wells_[static_cast<std::size_t>(index)]; }
    const std::optional<Data>& newSetImage(int index) const { return newImages_[static_cast<std::size_t>(index)]; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    // The last logo file that could not be used, in the program's words; empty when none.
    QString problem() const;
    bool isReadingFile() const { return reading_ > 0; }

    QWidget* pickerBlock() const { return pickerBlock_; }
    QWidget* variantBlock() const { return variantBlock_; }
    QWidget* formBlock() const { return formBlock_; }
    QWidget* placementBlock() const { return placementBlock_; }

private:
    void refresh();
    void openNewSetForm();
    void chooseImage(int well);
    void addTypedSet();

    EditorState& editor_;
    kit::MediaChooser* media_;
    PanelBindings* bindings_;
    QWidget* pickerBlock_;
    QAbstractButton* picker_;
    QMenu* menu_ = nullptr;
    QWidget* variantBlock_;
    std::array<QAbstractButton*, 3> tiles_{};
    QAbstractButton* auto_;
    QWidget* formBlock_;
    QLineEdit* name_;
    std::array<QAbstractButton*, 3> wells_{};
    std::array<std::optional<Data>, 3> newImages_{};
    QPushButton* cancel_;
    QPushButton* add_;
    QLabel* problem_;
    QWidget* placementBlock_;
    std::array<QAbstractButton*, 4> positions_{};
    controls::ValueSlider* size_;
    controls::ValueSlider* opacity_;
    bool adding_ = false;
    int reading_ = 0;
};

}  // namespace zelvo
