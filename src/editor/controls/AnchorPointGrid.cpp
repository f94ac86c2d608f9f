#include "editor/controls/AnchorPointGrid.h"

#include "compositor/MaskShapes.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>

#include <cmath>

namespace zelvo::controls {
namespace {

constexpr double kTolerance = 0.1;

// One cell: a rounded square with a dot, both accent when it holds the anchor.
class AnchorCell final : public QAbstractButton {
public:
    AnchorCell(const AnchorPointGrid& grid, QPointF point, QWidget* parent)
        : QAbstractButton(parent), grid_(grid), point_(point) {
        setFixedSize(AnchorPointGrid::kCell, AnchorPointGrid::kCell);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool selected = isAnchorCellSelected(grid_.anchor(), point_);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = selected ? accent : Theme::surfaceTertiary();
        if (selected) fill.setAlphaF(0.15);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(Rect(0, 0, width(), height()), 4), fill);
        const double dot = selected ? 12 : 8;
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? accent : Theme::textTertiary());
        painter.drawEllipse(QRectF(width() / 2.0 - dot / 2, height() / 2.0 - dot / 2, dot, dot));
    }

private:
    const AnchorPointGrid& grid_;
    QPointF point_;
};

}  // namespace

const std::array<AnchorGridPoint, 9>& anchorGridPoints() {
    static const std::array<AnchorGridPoint, 9> points{{
        {{0, 0}, "TL"},
        {{0.5, 0}, "T"},
        {{1, 0}, "TR"},
        {{0, 0.5}, "L"},
        {{0.5, 0.5}, "C"},
        {{1, 0.5}, "R"},
        {{0, 1}, "BL"},
        {{0.5, 1}, "B"},
        {{1, 1}, "BR"},
    }};
    return points;
}

bool isAnchorCellSelected(const QPointF& anchor, const QPointF& cell) {
    return std::abs(anchor.x() - cell.x()) < kTolerance && std::abs(anchor.y() - cell.y()) < kTolerance;
}

AnchorPointGrid::AnchorPointGrid(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpacing);
    for (int i = 0; i < 9; ++i) {
        const AnchorGridPoint& entry = anchorGridPoints()[std::size_t(i)];
        auto* cell = new AnchorCell(*this, entry.point, this);
        cell->setObjectName(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())));
        cell->setAccessibleName(cell->objectName());
        connect(cell, &QAbstractButton::clicked, this, [this, point = entry.point] {
            setAnchor(point.x(), point.y());
            emit anchorChosen(point.x(), point.y());
        });
        grid->addWidget(cell, i / 3, i % 3);
        cells_[std::size_t(i)] = cell;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnchorPointGrid::setAnchor(double x, double y) {
    anchor_ = QPointF(x, y);
    for (QAbstractButton* cell : cells_) cell->update();
}

QAbstractButton* AnchorPointGrid::cell(int index) const {
    return index >= 0 && index < int(cells_.size()) ? cells_[std::size_t(index)] : nullptr;
}

bool AnchorPointGrid::isCellSelected(int index) const {
    return index >= 0 && index < 9 && isAnchorCellSelected(anchor_, anchorGridPoints()[std::size_t(index)].point);
}

QSize AnchorPointGrid::sizeHint() const { return {3 * kCell + 2 * kSpacing, 3 * kCell + 2 * kSpacing}; }

}  // namespace zelvo::controls
