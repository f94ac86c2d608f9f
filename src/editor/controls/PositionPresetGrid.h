#pragma once
// Nine buttons that place a layer at a corner, an edge's middle or the centre of the canvas, with
// its edges kept `margin` from the canvas edges. Positions are the layer's centre in canvas units
// (0 to 1, y down). The grid only reports the chosen point; the host moves the layer and gives the
// new position back. The tables are plain functions. Main thread for the widget; the functions on
// any thread.

#include "platform/core/Geometry.h"

#include <QtWidgets/QWidget>

#include <array>

class QAbstractButton;

namespace zelvo::controls {

// [row][column], rows from the top, columns from the left.
template <class T>
using PresetTable = std::array<std::array<T, 3>, 3>;

// Columns at w/2 + m, 0.5, 1 - w/2 - m and rows likewise with h; not clamped, so a layer wider than
// the canvas less twice the margin gets edge columns past the centre.
PresetTable<Point> positionPresets(double width, double height, double margin);
// "Top Left" ... "Bottom Right".
const PresetTable<QString>& positionPresetLabels();
// Within 0.05 on both axes, strictly.
bool isPresetSelected(Point current, Point preset);

class PositionPresetGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultMargin = 0.03;

    explicit PositionPresetGrid(double margin = kDefaultMargin, QWidget* parent = nullptr);
    void setCurrent(Point position, Size layerSize);  // no signal
    QAbstractButton* cell(int row, int column) const;
    bool isCellSelected(int row, int column) const;
    const PresetTable<Point>& presets() const { return presets_; }

signals:
    void presetChosen(double x, double y);

private:
    double margin_;
    Point current_;
    PresetTable<Point> presets_;
    PresetTable<QAbstractButton*> cells_{};
};

}  // namespace zelvo::controls
