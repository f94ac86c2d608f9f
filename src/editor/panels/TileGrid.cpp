#include "editor/panels/TileGrid.h"

#include "platform/ui/UiSymbols.h"
#include "ui/Theme.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {
constexpr double kTileRadius = 6;
}

TileGrid::TileGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::addTile(QWidget* tile) {
    tile->setParent(this);
    tiles_.push_back(tile);
    tile->show();
    place();
    updateGeometry();
}

double TileGrid::columnWidth(int width) const {
    return std::max(10.0, (width - (kColumns - 1) * kSpacing) / static_cast<double>(kColumns));
}

int TileGrid::heightForWidth(int width) const {
    if (tiles_.empty()) return 0;
    const int rows = static_cast<int>((tiles_.size() + kColumns - 1) / kColumns);
    const double tileHeight = columnWidth(width) / kAspect;
    return static_cast<int>(std::ceil(rows * tileHeight + (rows - 1) * kSpacing));
}

QSize TileGrid::sizeHint() const { return {264, heightForWidth(264)}; }

QSize TileGrid::minimumSizeHint() const { return {kColumns * 10 + (kColumns - 1) * kSpacing, 0}; }

void TileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::place() {
    const double column = columnWidth(width());
    const double tileHeight = column / kAspect;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int row = static_cast<int>(i) / kColumns;
        const int col = static_cast<int>(i) % kColumns;
        const double x = col * (column + kSpacing);
        const double y = row * (tileHeight + kSpacing);
        tiles_[i]->setGeometry(QRect(QPoint(static_cast<int>(std::round(x)), static_cast<int>(std::round(y))),
                                     QPoint(static_cast<int>(std::round(x + column)) - 1,
                                            static_cast<int>(std::round(y + tileHeight)) - 1)));
    }
}

SwatchTile::SwatchTile(std::vector<QColor> colors, const QString& name, QWidget* parent)
    : QAbstractButton(parent), colors_(std::move(colors)) {
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

void SwatchTile::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

void SwatchTile::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void SwatchTile::setBadged(bool badged) {
    badged_ = badged;
    update();
}

void SwatchTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kTileRadius, kTileRadius);
    painter.setClipPath(shape);
    if (colors_.size() == 1) {
        painter.fillPath(shape, colors_.front());
    } else if (!colors_.empty()) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        for (std::size_t i = 0; i < colors_.size(); ++i)
            gradient.setColorAt(static_cast<double>(i) / static_cast<double>(colors_.size() - 1), colors_[i]);
        painter.fillPath(shape, gradient);
    }
    if (badged_) {
        const double diameter = std::min(12.0, box.height() - 4);
        const QRectF badge(box.right() - 2 - diameter, box.top() + 2, diameter, diameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 89));
        painter.drawEllipse(badge);
        const QPixmap sign = uiSymbolPixmap(QStringLiteral("sparkles"), 6.5, Qt::white, devicePixelRatioF());
        const QSizeF signSize = QSizeF(sign.size()) / sign.devicePixelRatio();
        painter.drawPixmap(
            QRectF(badge.center() - QPointF(signSize.width(), signSize.height()) / 2, signSize), sign,
            QRectF(sign.rect()));
    }
    if (marked_) {
        // The accent; clipped to the tile, the inner half of the 2 px stroke stays: a 1 px ring.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    } else if (outlined_) {
        painter.setPen(QPen(QColor(255, 255, 255, 38), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
    }
}

}  // namespace zelvo
