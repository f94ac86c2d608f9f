#include "editor/inspectors/CameraPositionGrid.h"

#include "compositor/MaskShapes.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGridLayout>

namespace zelvo {
namespace {

class PositionCell final : public QAbstractButton {
public:
    explicit PositionCell(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(CameraPositionGrid::kCellHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setLit(bool lit) {
        if (lit == lit_) return;
        lit_ = lit;
        update();
    }
    QSize sizeHint() const override { return {56, CameraPositionGrid::kCellHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Rect face(0.75, 0.75, width() - 1.5, height() - 1.5);
        const QPainterPath shape = continuousRoundedRectPath(face, 8);
        const QColor accent = palette().color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.2);
        painter.fillPath(shape, lit_ ? fill : Theme::surfaceElevated());
        if (lit_) painter.strokePath(shape, QPen(accent, 1.5));
        const double dot = lit_ ? 13 : 9;
        painter.setPen(Qt::NoPen);
        painter.setBrush(lit_ ? accent : Theme::textTertiary());
        painter.drawEllipse(QRectF((width() - dot) / 2, (height() - dot) / 2, dot, dot));
    }

private:
    bool lit_ = false;
};

}  // namespace

CameraPositionGrid::CameraPositionGrid(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    for (int i = 0; i < 9; ++i) {
        auto* cell = new PositionCell(this);
        cells_[std::size_t(i)] = cell;
        layout->addWidget(cell, i / 3, i % 3);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { emit pointChosen(point(i)); });
    }
    setCamera(nullptr);
}

void CameraPositionGrid::setCamera(const VideoLayer* camera) {
    grid_ = gridPositions(camera);
    for (int i = 0; i < 9; ++i) {
        selected_[std::size_t(i)] = isGridSelected(camera, point(i));
        static_cast<PositionCell*>(cells_[std::size_t(i)])->setLit(selected_[std::size_t(i)]);
    }
}

QAbstractButton* CameraPositionGrid::cell(int index) const { return cells_.at(std::size_t(index)); }
bool CameraPositionGrid::isCellSelected(int index) const { return selected_.at(std::size_t(index)); }
Point CameraPositionGrid::point(int index) const {
    return grid_.at(std::size_t(index / 3)).at(std::size_t(index % 3));
}

}  // namespace zelvo
