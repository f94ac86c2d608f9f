#pragma once
// The region selector's toolbar beside the selection: W and H, X and Y fields, the grid, aspect and
// countdown menus with their custom editors, and the red "Record" button. It holds no state of its
// own: every control reads and writes its screen's canvas. Thread: main thread.

#include "overlays/RegionGeometry.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLineEdit;
class QToolButton;
class QHBoxLayout;

namespace zelvo::overlays {

class RegionSelectorCanvas;
class RecordButton;

class RegionToolbar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowRoom = 16;  // around the toolbar, for its shadow

    explicit RegionToolbar(RegionSelectorCanvas& canvas);

    QLineEdit* widthField() const { return w_; }
    QLineEdit* heightField() const { return h_; }
    QLineEdit* xField() const { return x_; }
    QLineEdit* yField() const { return y_; }
    QLineEdit* ratioWField() const { return ratioW_; }
    QLineEdit* ratioHField() const { return ratioH_; }
    QLineEdit* gridColsField() const { return cols_; }
    QLineEdit* gridRowsField() const { return rows_; }
    QToolButton* gridMenu() const { return gridMenu_; }
    QToolButton* aspectMenu() const { return aspectMenu_; }
    QToolButton* countdownMenu() const { return countdownMenu_; }
    QWidget* recordButton() const;
    // The toolbar itself, without the room for its shadow.
    QRect barRect() const;

    // The menus' titles, icons, check marks and editors follow the canvas.
    void refresh();
    // Rewrites the four number fields; their own edit handling ignores it.
    void setNumbers(const QString& w, const QString& h, const QString& x, const QString& y);
    bool isSyncingFields() const { return syncing_; }
    // Places the toolbar's centre at `centre` (canvas coordinates).
    void placeAt(QPointF centre);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RegionSelectorCanvas& canvas_;
    QLineEdit *w_, *h_, *x_, *y_, *ratioW_, *ratioH_, *cols_, *rows_;
    QWidget *gridEditor_, *ratioEditor_;
    QToolButton *gridMenu_, *aspectMenu_, *countdownMenu_;
    RecordButton* record_;
    bool syncing_ = false;
    struct Shown {
        GridPreset grid;
        AspectRatioPreset aspect;
        int countdown;
        QString cols, rows;
        qreal ratio;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;  // what the menus were last made for
};

}  // namespace zelvo::overlays
