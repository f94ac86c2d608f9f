#pragma once
// The anchor-point picker: three rows of three 28-point cells for the corners, edge middles and
// centre of a layer's unit square. A cell is selected while the anchor lies within 0.1 of its
// point on both axes; a press reports the cell's point. Main thread.

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <array>
#include <string_view>

class QAbstractButton;

namespace zelvo::controls {

struct AnchorGridPoint {
    QPointF point;          // (0, 0) top left to (1, 1) bottom right
    std::string_view name;  // "TL" to "BR"; carried along, never drawn
};

// Row by row from the top, left to right: the cell in row r, column c is entry 3 r + c.
const std::array<AnchorGridPoint, 9>& anchorGridPoints();
// Whether `anchor` lies strictly less than 0.1 from `cell` on both axes.
bool isAnchorCellSelected(const QPointF& anchor, const QPointF& cell);

class AnchorPointGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 28;
    static constexpr int kSpacing = 4;

    explicit AnchorPointGrid(QWidget* parent = nullptr);
    // Shows the anchor; no signal.
    void setAnchor(double x, double y);
    QPointF anchor() const { return anchor_; }
    // The cell of entry `index` of `anchorGridPoints()`.
    QAbstractButton* cell(int index) const;
    bool isCellSelected(int index) const;
    QSize sizeHint() const override;

signals:
    void anchorChosen(double x, double y);

private:
    std::array<QAbstractButton*, 9> cells_{};
    QPointF anchor_{0.5, 0.5};
};

}  // namespace zelvo::controls
