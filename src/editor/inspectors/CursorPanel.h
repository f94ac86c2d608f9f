#pragma once
// The right panel's cursor view: the selected click zoom, the touch cursor, the cursor set with its
// colours and its four shapes, the camera cursor, the cursor size, the behaviour switches, the click
// effect and sound, and the click-zoom defaults. Every control writes the project's cursor settings
// through a binding (one undo step per change or drag); an edit of a built-in set first makes it a
// custom copy. While the cursor is hidden the panel shows nothing. Main thread.

#include "model/CursorSetEditing.h"

#include <QtWidgets/QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelvo {

class EditorState;
class PanelBindings;
class SelectedZoomEditor;
class CursorSetColorRow;
class CursorVariantBox;
class CursorVariantEditor;
struct PanelServices;

namespace controls {
class MenuPicker;
class PanelToggleRow;
class ValueSlider;
}  // namespace controls

class CursorPanel final : public QWidget {
    Q_OBJECT
public:
    CursorPanel(EditorState& editor, const PanelServices& services, QWidget* parent = nullptr);

    std::optional<CursorVariantSlot> editingVariantSlot() const { return editingSlot_; }

    // Parts the tests drive; each exists for the panel's whole life.
    QWidget* content() const { return content_; }
    SelectedZoomEditor* selectedZoomEditor() const { return zoomEditor_; }
    QWidget* selectedZoomBlock() const { return zoomBlock_; }
    controls::PanelToggleRow* touchCursorRow() const { return touch_; }
    controls::MenuPicker* setMenu() const { return setMenu_; }
    CursorSetColorRow* colorRow() const { return colorRow_; }
    CursorVariantBox* variantBox(CursorVariantSlot slot) const { return boxes_[std::size_t(slot)]; }
    CursorVariantEditor* variantEditor() const { return variantEditor_; }
    controls::PanelToggleRow* cameraCursorRow() const { return cameraCursor_; }
    QWidget* cameraCursorGroup() const { return cameraGroup_; }
    controls::ValueSlider* cameraSizeRow() const { return cameraSize_; }
    controls::ValueSlider* cameraDistanceRow() const { return cameraDistance_; }
    controls::PanelToggleRow* hideOnExitRow() const { return hideOnExit_; }
    controls::ValueSlider* scaleRow() const { return scale_; }
    controls::PanelToggleRow* pointerOnlyRow() const { return pointerOnly_; }
    controls::PanelToggleRow* hideStillRow() const { return hideStill_; }
    controls::PanelToggleRow* loopRow() const { return loop_; }
    controls::MenuPicker* clickEffectMenu() const { return clickEffect_; }
    controls::MenuPicker* clickSoundMenu() const { return clickSound_; }
    controls::PanelToggleRow* zoomOnClickRow() const { return zoomOnClick_; }
    QWidget* zoomGroup() const { return zoomGroup_; }
    controls::ValueSlider* zoomScaleRow() const { return zoomScale_; }
    controls::ValueSlider* zoomDurationRow() const { return zoomDuration_; }
    controls::PanelToggleRow* shrinkCameraRow() const { return shrinkCamera_; }
    controls::ValueSlider* shrinkScaleRow() const { return shrinkScale_; }
    QWidget* shrinkScaleBox() const { return shrinkScaleBox_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    void buildSetSection(QWidget* parent, QVBoxLayout* column);
    void toggleSlot(CursorVariantSlot slot);
    void chooseImage();
    void refreshParts();

    EditorState& editor_;
    const PanelServices& services_;
    PanelBindings* bindings_;
    std::optional<CursorVariantSlot> editingSlot_;

    QWidget* content_ = nullptr;
    QWidget* zoomBlock_ = nullptr;
    SelectedZoomEditor* zoomEditor_ = nullptr;
    controls::PanelToggleRow* touch_ = nullptr;
    controls::MenuPicker* setMenu_ = nullptr;
    std::vector<std::string> setMenuIDs_;
    CursorSetColorRow* colorRow_ = nullptr;
    std::array<CursorVariantBox*, 4> boxes_{};
    QWidget* variantEditorBox_ = nullptr;
    CursorVariantEditor* variantEditor_ = nullptr;
    controls::PanelToggleRow* cameraCursor_ = nullptr;
    QWidget* cameraGroup_ = nullptr;
    controls::ValueSlider* cameraSize_ = nullptr;
    controls::ValueSlider* cameraDistance_ = nullptr;
    controls::PanelToggleRow* hideOnExit_ = nullptr;
    controls::ValueSlider* scale_ = nullptr;
    controls::PanelToggleRow* pointerOnly_ = nullptr;
    controls::PanelToggleRow* hideStill_ = nullptr;
    controls::PanelToggleRow* loop_ = nullptr;
    controls::MenuPicker* clickEffect_ = nullptr;
    controls::MenuPicker* clickSound_ = nullptr;
    controls::PanelToggleRow* zoomOnClick_ = nullptr;
    QWidget* zoomGroup_ = nullptr;
    controls::ValueSlider* zoomScale_ = nullptr;
    controls::ValueSlider* zoomDuration_ = nullptr;
    controls::PanelToggleRow* shrinkCamera_ = nullptr;
    controls::ValueSlider* shrinkScale_ = nullptr;
    QWidget* shrinkScaleBox_ = nullptr;
};

}  // namespace zelvo
