#pragma once
// The right panel's camera view: the look and place of the project's first camera layer, or an
// empty state while there is none. Every control writes through one binding whose change goes to
// the camera layer (state/CameraLayerUpdates.h); the panel refreshes in place when the layers
// change. Main thread.

#include <QtWidgets/QWidget>

#include <vector>

class QAbstractButton;

namespace zelvo {

class EditorState;
class PanelBindings;
class CameraPositionGrid;

namespace controls {
class AnchorPointGrid;
class AnimationEditor;
class CameraMoreShapesButton;
class CameraShapeButton;
class ColorWell;
class DisclosureGroup;
class PanelToggleRow;
class SegmentedPicker;
class ValueSlider;
class ToggleSwitch;
}  // namespace controls

class CameraPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CameraPanel(EditorState& editor, QWidget* parent = nullptr);

    // Parts the tests drive; each exists for the panel's whole life.
    QWidget* emptyState() const { return empty_; }
    QWidget* controlsColumn() const { return controls_; }
    CameraPositionGrid* positionGrid() const { return positionGrid_; }
    controls::ValueSlider* sizeRow() const { return size_; }
    controls::ValueSlider* roundnessRow() const { return roundness_; }
    controls::ValueSlider* opacityRow() const { return opacity_; }
    // "Square", "Wide", "Tall", "Circle", "Heptagon".
    const std::vector<controls::CameraShapeButton*>& shapeButtons() const { return shapes_; }
    controls::CameraMoreShapesButton* moreShapesButton() const { return more_; }
    controls::PanelToggleRow* borderRow() const { return border_; }
    QWidget* borderSection() const { return borderSection_; }
    controls::SegmentedPicker* borderStylePicker() const { return borderStyle_; }
    controls::ValueSlider* borderWidthRow() const { return borderWidth_; }
    controls::ValueSlider* borderOpacityRow() const { return borderOpacity_; }
    controls::ColorWell* borderColorWell() const { return borderColor_; }
    QWidget* gradientSection() const { return gradientSection_; }
    // One per gradient entry shown; rows past the list's length are hidden.
    controls::ColorWell* gradientWell(int index) const;
    QAbstractButton* gradientRemoveButton(int index) const;
    int gradientRowsShown() const;
    QAbstractButton* addGradientColorButton() const { return addGradient_; }
    QWidget* speedRow() const { return speed_; }
    controls::PanelToggleRow* shadowRow() const { return shadow_; }
    controls::PanelToggleRow* mirrorRow() const { return mirror_; }
    controls::PanelToggleRow* hideRow() const { return hide_; }
    controls::PanelToggleRow* enhanceRow() const { return enhance_; }
    QWidget* presetSection() const { return presets_; }
    // "Natural", "Soft", "Warm Glow", "Studio", "Cool Pro".
    const std::vector<QAbstractButton*>& presetChips() const { return presetChips_; }
    controls::DisclosureGroup* advancedGroup() const { return advanced_; }
    controls::AnchorPointGrid* anchorGrid() const { return anchor_; }
    controls::ToggleSwitch* entranceSwitch() const { return entranceSwitch_; }
    controls::AnimationEditor* entranceEditor() const { return entrance_; }
    controls::ToggleSwitch* exitSwitch() const { return exitSwitch_; }
    controls::AnimationEditor* exitEditor() const { return exit_; }
    QAbstractButton* moreSettingsButton() const { return moreSettings_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    QWidget* buildEmptyState();
    QWidget* buildControls();
    QWidget* buildBorderSection(QWidget* parent);
    QWidget* buildAdvanced(QWidget* parent);
    void addGradientRow();
    void refreshParts();

    EditorState& editor_;
    PanelBindings* bindings_;
    QWidget* empty_ = nullptr;
    QWidget* controls_ = nullptr;
    CameraPositionGrid* positionGrid_ = nullptr;
    controls::ValueSlider* size_ = nullptr;
    controls::ValueSlider* roundness_ = nullptr;
    controls::ValueSlider* opacity_ = nullptr;
    std::vector<controls::CameraShapeButton*> shapes_;
    controls::CameraMoreShapesButton* more_ = nullptr;
    controls::PanelToggleRow* border_ = nullptr;
    QWidget* borderSection_ = nullptr;
    controls::SegmentedPicker* borderStyle_ = nullptr;
    controls::ValueSlider* borderWidth_ = nullptr;
    controls::ValueSlider* borderOpacity_ = nullptr;
    QWidget* colorRow_ = nullptr;
    controls::ColorWell* borderColor_ = nullptr;
    QWidget* gradientSection_ = nullptr;
    QWidget* gradientRows_ = nullptr;
    struct GradientRow {
        QWidget* row;
        controls::ColorWell* well;
        QAbstractButton* remove;
    };
    std::vector<GradientRow> gradient_;
    QAbstractButton* addGradient_ = nullptr;
    QWidget* speed_ = nullptr;
    controls::PanelToggleRow* shadow_ = nullptr;
    controls::PanelToggleRow* mirror_ = nullptr;
    controls::PanelToggleRow* hide_ = nullptr;
    controls::PanelToggleRow* enhance_ = nullptr;
    QWidget* presets_ = nullptr;
    std::vector<QAbstractButton*> presetChips_;
    controls::DisclosureGroup* advanced_ = nullptr;
    controls::AnchorPointGrid* anchor_ = nullptr;
    controls::ToggleSwitch* entranceSwitch_ = nullptr;
    controls::AnimationEditor* entrance_ = nullptr;
    controls::ToggleSwitch* exitSwitch_ = nullptr;
    controls::AnimationEditor* exit_ = nullptr;
    QAbstractButton* moreSettings_ = nullptr;
};

}  // namespace zelvo
