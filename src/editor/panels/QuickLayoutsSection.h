#pragma once
// The Layouts panel's "Quick Layouts": one tile per built-in layout the editor's layers allow, six
// equal columns; a tap is one undo step and one change of the layer list. The group hides itself
// while no layout is offered. Main thread.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

namespace zelvo {

class EditorState;
class PanelBindings;

// A built-in layout's tile: its symbol on a rounded tile, its name as tooltip.
class QuickLayoutTile final : public QAbstractButton {
    Q_OBJECT
public:
    QuickLayoutTile(const QString& name, const QString& symbol, QWidget* parent = nullptr);
    QString name() const { return toolTip(); }
    QSize sizeHint() const override { return {38, kHeight}; }
    static constexpr int kHeight = 34;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

class QuickLayoutsSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;
    static constexpr int kSpacing = 6;

    QuickLayoutsSection(EditorState& editor, PanelBindings& bindings, QWidget* parent = nullptr);
    // Every tile in table order, shown or not.
    const std::vector<QuickLayoutTile*>& tiles() const { return tiles_; }
    // The tiles shown now, in order.
    std::vector<QuickLayoutTile*> offeredTiles() const;
    QuickLayoutTile* tile(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();

    EditorState& editor_;
    QWidget* grid_;
    std::vector<QuickLayoutTile*> tiles_;
};

}  // namespace zelvo
