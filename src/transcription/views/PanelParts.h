#pragma once
// What the caption and transcript panels add to the editor's panel controls: the brand accent on
// their switches, sliders and progress bars.
// Thread: main thread.

#include <QWidget>

namespace zelvo {

// Gives a control (switch, slider, progress bar) the brand accent the other editor panels use, in
// place of the desktop's highlight colour.
void useBrandAccent(QWidget* control);

}  // namespace zelvo
