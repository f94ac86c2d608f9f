#pragma once
// A button that knows whether the pointer is over it, for the hover looks of the panels' chips and
// tiles; it repaints on every change. Main thread.

#include <QtWidgets/QAbstractButton>

namespace zelvo::controls {

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;
    bool isHovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    bool hovered_ = false;
};

}  // namespace zelvo::controls
