#pragma once
// The title line that opens a section of a panel, in one of its looks:
// - panel: the title as given, in the subheadline style at medium weight and the primary text colour,
//   16 px in from either side and 6 px above what follows (the right-hand panels);
// - inspector: the title upper-cased in the caption style at semibold weight and the secondary text
//   colour (the layer inspectors' mask and effects panels);
// - symbol: a symbol by its design name, 11 px in the secondary text colour, then the title in the
//   subheadline style at medium weight, muted (the export sheet's sections).
// Main thread.

#include <QtWidgets/QLabel>

namespace zelvo::controls {

enum class HeaderStyle { panel, inspector, symbol };

class PanelSectionHeader final : public QLabel {
    Q_OBJECT
public:
    explicit PanelSectionHeader(const QString& title, QWidget* parent = nullptr);
    PanelSectionHeader(const QString& title, HeaderStyle style, QWidget* parent = nullptr);
    // The symbol look's header.
    static PanelSectionHeader* withSymbol(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    HeaderStyle style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeaderStyle style_;
    QString symbol_;
};

}  // namespace zelvo::controls
