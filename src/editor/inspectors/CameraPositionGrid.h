#pragma once
// The camera panel's nine placement cells: each stands for a point of the camera grid (the
// corners and edge middles 0.02 from the canvas edges, and the centre) and is lit while the camera
// sits within the grid's tolerance of it. A press reports the cell's point. Main thread.

#include "model/CameraPlacement.h"

#include <QtWidgets/QWidget>

class QAbstractButton;

namespace zelvo {

class CameraPositionGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellHeight = 44;
    static constexpr int kSpacing = 6;

    explicit CameraPositionGrid(QWidget* parent = nullptr);
    // The grid of this camera (or of the fallback size without one); no signal.
    void setCamera(const VideoLayer* camera);
    // Cell of row r, column c is 3 r + c.
    QAbstractButton* cell(int index) const;
    bool isCellSelected(int index) const;
    Point point(int index) const;

signals:
    void pointChosen(zelvo::Point point);

private:
    CameraGrid grid_{};
    std::array<bool, 9> selected_{};
    std::array<QAbstractButton*, 9> cells_{};
};

}  // namespace zelvo
