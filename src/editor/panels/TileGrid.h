#pragma once
// The background panel's tile grids: eight equal columns 4 px apart, tiles 1.6 times as wide as
// high, the grid as tall as its rows; and the swatch tile of a colour or a gradient with its mark.
// Main thread.

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <vector>

namespace zelvo {

class TileGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kSpacing = 4;
    static constexpr double kAspect = 1.6;

    explicit TileGrid(QWidget* parent = nullptr);
    // Takes the tile; tiles fill the rows in order.
    void addTile(QWidget* tile);
    const std::vector<QWidget*>& tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double columnWidth(int width) const;
    void place();

    std::vector<QWidget*> tiles_;
};

// A rounded tile filled with one colour, or with a linear gradient of several from the top-left
// corner to the bottom-right one. Marked tiles show the accent ring; an outlined tile shows a white
// hairline instead; a badged tile carries the animated sign in its top-right corner.
class SwatchTile final : public QAbstractButton {
    Q_OBJECT
public:
    SwatchTile(std::vector<QColor> colors, const QString& name, QWidget* parent = nullptr);
    void setMarked(bool marked);
    bool isMarked() const { return marked_; }
    void setOutlined(bool outlined);
    void setBadged(bool badged);
    QSize sizeHint() const override { return {30, 19}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QColor> colors_;
    bool marked_ = false;
    bool outlined_ = false;
    bool badged_ = false;
};

}  // namespace zelvo
