#pragma once
// The "Animation" group of the Settings panel: the screen and cursor animation styles, motion blur
// and, behind "Advanced motion blur", its angle and sample count. Every control writes one field of
// the editor's animation settings through a binding (a style press or "Reset" is one undo step, a
// drag one step); the section holds no copy. Main thread.

#include <QtWidgets/QWidget>

#include <vector>

class QAbstractButton;

namespace zelvo {

class EditorState;
class PanelBindings;

namespace controls {
class DisclosureGroup;
class ValueSlider;
}  // namespace controls

class AnimationSettingsSection final : public QWidget {
    Q_OBJECT
public:
    explicit AnimationSettingsSection(EditorState& editor, QWidget* parent = nullptr);

    // In their cases' order: "Focused", "Smooth" / "Smooth", "Medium", "Rapid", "None".
    const std::vector<QAbstractButton*>& screenStyleButtons() const { return screenButtons_; }
    const std::vector<QAbstractButton*>& cursorStyleButtons() const { return cursorButtons_; }
    controls::ValueSlider* motionBlurRow() const { return blur_; }
    controls::ValueSlider* angleRow() const { return angle_; }
    controls::ValueSlider* samplesRow() const { return samples_; }
    controls::DisclosureGroup* advancedGroup() const { return advanced_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    PanelBindings* bindings_;
    std::vector<QAbstractButton*> screenButtons_;
    std::vector<QAbstractButton*> cursorButtons_;
    controls::ValueSlider* blur_;
    controls::ValueSlider* angle_;
    controls::ValueSlider* samples_;
    controls::DisclosureGroup* advanced_;
};

}  // namespace zelvo
