#pragma once
// The Display tab's colour correction: ten adjustments in four sections, the green screen of a
// camera layer, and the reset to neutral. Writes the layer it was built for, by id; refreshes in
// place. Main thread.

#include "platform/core/Uuid.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace zelvo {

class EditorState;
class PanelBindings;

namespace controls {
class ColorWell;
}

class ColorCorrectionView final : public QWidget {
    Q_OBJECT
public:
    // Empty when the layer is not there.
    ColorCorrectionView(EditorState& editor, const Uuid& layerID, QWidget* parent = nullptr);
    QPushButton* resetButton() const { return reset_; }
    controls::ColorWell* keyColorWell() const { return keyColor_; }
    // The key colour, threshold, softness and spill rows, shown while the key is on.
    QWidget* chromaKeyRows() const { return keyRows_; }
    PanelBindings* bindings() const { return bindings_; }

private:
    QPushButton* reset_ = nullptr;
    controls::ColorWell* keyColor_ = nullptr;
    QWidget* keyRows_ = nullptr;
    PanelBindings* bindings_ = nullptr;
};

}  // namespace zelvo
