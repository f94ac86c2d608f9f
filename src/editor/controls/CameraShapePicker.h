#pragma once
// The camera's shape picker: a labelled shape tile, and the "More" button whose popover offers the
// further shapes of the camera shape table (model/CameraShapeOptions.h). They report presses and
// choices only; the camera panel changes the layer and sends the usage events. Main thread.

#include "model/MaskShape.h"

#include "editor/controls/HoverButton.h"

#include <QtGui/QPainterPath>

#include <optional>
#include <vector>

namespace zelvo::controls {

class Popover;

// The silhouette of a mask shape in a 16 x 16 frame, from the compositor's own outline so a tile
// and the exported frame show the same figure. None for the shapes a tile shows by its symbol
// (none, rectangles, squiggle, image).
std::optional<QPainterPath> cameraShapeGlyph(const MaskShape& shape);

// A tile of a shape (its symbol, or the silhouette of a mask shape) above its label. The accent
// colour on an accent 0.15 fill when selected; white on white 0.1 while hovered; otherwise the
// secondary text colour on the tertiary surface. Takes the full width it is given.
class CameraShapeButton final : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kGlyphSide = 16;

    CameraShapeButton(QString label, QString symbol, std::optional<MaskShape> silhouette,
                      QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The colour of the figure and the label in the current look.
    QColor glyphColor() const;
    QColor fillColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    std::optional<QPainterPath> glyph_;
    bool selected_ = false;
};

// "More" after a short divider, in the accent colour (white while hovered). A press opens the
// popover of the further shapes, three to a row; a choice reports its index in
// `cameraMoreShapes()` and closes the popover.
class CameraMoreShapesButton final : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kPopoverWidth = 240;
    static constexpr int kPadding = 16;
    static constexpr int kColumns = 3;

    explicit CameraMoreShapesButton(QWidget* parent = nullptr);
    // Highlights the option with this mask (payload included); none highlights nothing.
    void setSelectedShape(std::optional<MaskShape> shape);
    Popover* popover() const { return popover_; }
    // The option tiles in table order.
    const std::vector<CameraShapeButton*>& tiles() const { return tiles_; }
    QSize sizeHint() const override;

signals:
    void opened();
    void optionChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(int index);

    Popover* popover_;
    std::vector<CameraShapeButton*> tiles_;
};

}  // namespace zelvo::controls
