#pragma once
// How the right-hand panels and the inspectors lay their rows out: a row inset from the panel's
// edges and hairlines across it, with the space around each given where it is built. Main thread.

class QVBoxLayout;
class QWidget;

namespace zelvo::controls {

// The right-hand panels' side margin.
inline constexpr int kPanelInset = 16;

// `content` in a box `sides` px in from either edge, with `below` and `above` px of space.
QWidget* panelInset(QWidget* content, QWidget* parent, int below = 0, int above = 0, int sides = kPanelInset);
// A hairline with `around` px above and below, the panels' side margin in from either edge.
QWidget* panelDivider(QWidget* parent, int around = 6);
// A hairline with `above` and `below` px of space, `sides` px in from either edge.
QWidget* panelDivider(QWidget* parent, int above, int below, int sides);
// A hairline straight across the column with `spacing` px above and below it.
void addDivider(QVBoxLayout* column, QWidget* parent, int spacing = 4);

}  // namespace zelvo::controls

namespace zelvo {
using controls::addDivider;
using controls::kPanelInset;
using controls::panelDivider;
using controls::panelInset;
}  // namespace zelvo
