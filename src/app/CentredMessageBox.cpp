#include "app/CentredMessageBox.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>

#include <algorithm>

namespace zelvo {

CentredMessageBox::CentredMessageBox(QWidget* parent) : QMessageBox(parent) {}

CentredMessageBox::CentredMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                     QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent) {}

void CentredMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    const QWidget* over = parentWidget() != nullptr && parentWidget()->window()->isVisible() ? parentWidget()->window()
                                                                                            : nullptr;
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (over == nullptr && screen == nullptr) return;
    const QRect area = over != nullptr ? over->frameGeometry() : screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    if (screen != nullptr) {
        // Wholly on the screen, even over a bar near its edge.
        const QRect visible = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

}  // namespace zelvo
