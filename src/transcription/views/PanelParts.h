#pragma once
// What the caption and transcript panels add to the editor's panel controls: the brand accent on
// their switches, sliders and progress bars, and their labels in the primary text colour.
// Thread: main thread.

#include <QFont>
#include <QWidget>

class QLabel;

namespace zelvo {

// Gives a control (switch, slider, progress bar) the brand accent the other editor panels use, in
// place of the desktop's highlight colour.
void useBrandAccent(QWidget* control);

// A plain-text label in `font` and the theme's primary text colour, whatever the host's palette.
QLabel* primaryLabel(const QString& text, const QFont& font, QWidget* parent);

}  // namespace zelvo
