#include "editor/controls/HoverButton.h"

namespace zelvo::controls {

void HoverButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

void HoverButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void HoverButton::hideEvent(QHideEvent* event) {
    // A closing popup takes its buttons away from under the pointer without a leave.
    setHovered(false);
    QAbstractButton::hideEvent(event);
}

}  // namespace zelvo::controls
