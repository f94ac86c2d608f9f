#include "editor/controls/PanelWheel.h"

#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace zelvo::controls {
namespace {

constexpr const char* kPassing = "zelvoPassesWheel";

class WheelPass final : public QObject {
public:
    explicit WheelPass(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) return false;
        // Ignored and filtered: the application hands the wheel on to the parents, up to the panel's
        // scroll area.
        event->ignore();
        return true;
    }

private:
    QWidget* control_;
};

}  // namespace

void passWheelUnlessFocused(QWidget* control) {
    if (control == nullptr || control->property(kPassing).toBool()) return;
    control->setProperty(kPassing, true);
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelPass(control));
}

}  // namespace zelvo::controls
