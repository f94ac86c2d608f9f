#pragma once
// The Keys panel: whether the recorded key presses show over the video, which kinds, and their
// look (style with its sample, position, colours, text size, opacity, how long a press stays).
// Every control writes one field of the editor's keyboard-overlay settings through a binding (a
// click or "Reset" is one undo step, a slider drag one); the panel holds no copy. Main thread.

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QVariantAnimation;
class QPushButton;

namespace zelvo {

class EditorState;
class KeysStylePreview;
class PanelBindings;

namespace controls {
class AlphaColorWell;
class PanelToggleRow;
class ValueSlider;
}  // namespace controls

class KeyboardOverlayPanel final : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardOverlayPanel(EditorState& editor, QWidget* parent = nullptr);

    controls::PanelToggleRow* enabledRow() const { return enabled_; }
    // "Regular typing", "Modifier keys (…)", "Keyboard shortcuts".
    const std::vector<controls::PanelToggleRow*>& captureRows() const { return capture_; }
    // "Floating", "Pill", "Minimal".
    const std::vector<QAbstractButton*>& styleButtons() const { return styles_; }
    // Row by row: "Bottom", "Bottom Left"; "Bottom Right", "Top".
    const std::vector<QAbstractButton*>& positionButtons() const { return positions_; }
    KeysStylePreview* preview() const { return preview_; }
    controls::AlphaColorWell* textColorWell() const { return textWell_; }
    controls::AlphaColorWell* backgroundWell() const { return backgroundWell_; }
    controls::ValueSlider* fontSizeSlider() const { return fontSize_; }
    QPushButton* fontSizeReset() const { return fontSizeReset_; }
    controls::ValueSlider* opacityRow() const { return opacity_; }
    controls::ValueSlider* durationSlider() const { return duration_; }
    QPushButton* durationReset() const { return durationReset_; }
    // Everything below "Show key overlay", shown while the overlay is on, and the space below the
    // switch while it is off.
    QWidget* details() const { return details_; }
    QWidget* offSpace() const { return offSpace_; }
    // Opens or closes the details when the switch changes.
    static constexpr int kRevealMilliseconds = 200;
    QVariantAnimation* revealAnimation() const { return reveal_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    // 0 closed, 1 open.
    void showOpen(double open);

    PanelBindings* bindings_;
    controls::PanelToggleRow* enabled_;
    std::vector<controls::PanelToggleRow*> capture_;
    std::vector<QAbstractButton*> styles_;
    std::vector<QAbstractButton*> positions_;
    KeysStylePreview* preview_;
    controls::AlphaColorWell* textWell_;
    controls::AlphaColorWell* backgroundWell_;
    controls::ValueSlider* fontSize_;
    QPushButton* fontSizeReset_;
    controls::ValueSlider* opacity_;
    controls::ValueSlider* duration_;
    QPushButton* durationReset_;
    QWidget* details_;
    QWidget* offSpace_;
    QVariantAnimation* reveal_;
    std::optional<bool> shownOn_;
};

}  // namespace zelvo
