#include "editor/controls/PositionPresetGrid.h"

#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>

#include <cmath>

namespace zelvo::controls {
namespace {

// One cell: a rounded tile with a dot; accent tile, larger accent dot and an accent outline when
// the layer is there.
class PresetCell final : public QAbstractButton {
public:
    explicit PresetCell(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(24);
        setMinimumWidth(24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor tile = accent;
        tile.setAlphaF(0.25f);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        painter.fillPath(shape, selected_ ? tile : Theme::surfaceElevated());
        if (selected_) painter.strokePath(shape, QPen(accent, 1));
        const double dot = selected_ ? 8 : 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected_ ? accent : Theme::textTertiary());
        painter.drawEllipse(QRectF(rect()).center(), dot / 2, dot / 2);
    }

private:
    bool selected_ = false;
};

}  // namespace

PresetTable<Point> positionPresets(double width, double height, double margin) {
    const std::array<double, 3> xs{width / 2 + margin, 0.5, 1 - width / 2 - margin};
    const std::array<double, 3> ys{height / 2 + margin, 0.5, 1 - height / 2 - margin};
    PresetTable<Point> table;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) table[row][column] = Point{xs[column], ys[row]};
    return table;
}

const PresetTable<QString>& positionPresetLabels() {
    static const PresetTable<QString> kLabels{{
        {QStringLiteral("Top Left"), QStringLiteral("Top Center"), QStringLiteral("Top Right")},
        {QStringLiteral("Center Left"), QStringLiteral("Center"), QStringLiteral("Center Right")},
        {QStringLiteral("Bottom Left"), QStringLiteral("Bottom Center"), QStringLiteral("Bottom Right")},
    }};
    return kLabels;
}

bool isPresetSelected(Point current, Point preset) {
    // 0.45 against 0.5 is 0.04999... in binary; a position 0.05 away in decimal is not within.
    constexpr double kWithin = 0.05 - 1e-9;
    return std::abs(current.x - preset.x) < kWithin && std::abs(current.y - preset.y) < kWithin;
}

PositionPresetGrid::PositionPresetGrid(double margin, QWidget* parent)
    : QWidget(parent), margin_(margin), presets_(positionPresets(0, 0, margin)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* cell = new PresetCell(this);
            cell->setToolTip(positionPresetLabels()[row][column]);
            cell->setAccessibleName(positionPresetLabels()[row][column]);
            grid->addWidget(cell, row, column);
            cells_[row][column] = cell;
            connect(cell, &QAbstractButton::clicked, this, [this, row, column] {
                const Point chosen = presets_[row][column];
                emit presetChosen(chosen.x, chosen.y);
            });
        }
    }
    setCurrent({0.5, 0.5}, {});
}

void PositionPresetGrid::setCurrent(Point position, Size layerSize) {
    current_ = position;
    presets_ = positionPresets(layerSize.width, layerSize.height, margin_);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            static_cast<PresetCell*>(cells_[row][column])->setSelected(isPresetSelected(current_, presets_[row][column]));
}

QAbstractButton* PositionPresetGrid::cell(int row, int column) const { return cells_.at(row).at(column); }

bool PositionPresetGrid::isCellSelected(int row, int column) const {
    return static_cast<const PresetCell*>(cells_.at(row).at(column))->isSelected();
}

}  // namespace zelvo::controls
