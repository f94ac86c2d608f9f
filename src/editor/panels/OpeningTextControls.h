#pragma once
// The opening slide's text controls: the grid of text styles, the text, its alignment, font family,
// weight, size and colour (`OpeningTextControls`), and the text's place on the canvas
// (`OpeningTextPositionControls`). Every control writes one field of the slide through a binding:
// one undo step per change, one per drag, one per run of typing; a style is one assignment of its
// six fields. Pointing at a family in the font list shows it on the slide without writing it.
// Main thread.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <vector>

class QLabel;
class QTextEdit;

namespace zelvo {

class EditorState;
class FontPickerWithPreview;
class PanelBindings;
struct TextPreset;

// A style's six fields in one assignment of the slide: one undo step, one rebuild of the overlays.
void applyOpeningTextPreset(EditorState& editor, const TextPreset& preset);

namespace controls {
class ColorWell;
class MenuPicker;
class SegmentedPicker;
class ValueSlider;
}  // namespace controls

class OpeningTextControls final : public QWidget {
    Q_OBJECT
public:
    OpeningTextControls(EditorState& editor, PanelBindings& bindings, QWidget* parent = nullptr);

    // The style tiles in the order of TextPreset::all().
    const std::vector<QAbstractButton*>& presetTiles() const { return tiles_; }
    QTextEdit* textEditor() const { return text_; }
    QLabel* placeholder() const { return placeholder_; }
    controls::SegmentedPicker* alignment() const { return alignment_; }
    FontPickerWithPreview* fontPicker() const { return font_; }
    controls::MenuPicker* weight() const { return weight_; }
    controls::ValueSlider* fontSize() const { return size_; }
    controls::ColorWell* colorWell() const { return color_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorState& editor_;
    std::vector<QAbstractButton*> tiles_;
    QTextEdit* text_;
    QLabel* placeholder_;
    controls::SegmentedPicker* alignment_;
    FontPickerWithPreview* font_;
    controls::MenuPicker* weight_;
    controls::ValueSlider* size_;
    controls::ColorWell* color_;
};

class OpeningTextPositionControls final : public QWidget {
    Q_OBJECT
public:
    OpeningTextPositionControls(EditorState& editor, PanelBindings& bindings, QWidget* parent = nullptr);

    controls::ValueSlider* x() const { return x_; }
    controls::ValueSlider* y() const { return y_; }
    QAbstractButton* centerButton() const { return center_; }

private:
    controls::ValueSlider* x_;
    controls::ValueSlider* y_;
    QAbstractButton* center_;
};

}  // namespace zelvo
