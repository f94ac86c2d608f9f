#pragma once
// A panel scrolls under the wheel: a control that changes its value by the wheel (a slider, a
// spin box, a menu) passes the wheel on to the scrolling panel around it unless it has the keyboard
// focus, and the wheel alone no longer gives it that focus. Main thread.

class QWidget;

namespace zelvo::controls {

void passWheelUnlessFocused(QWidget* control);

}  // namespace zelvo::controls
