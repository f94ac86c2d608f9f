#include "overlays/ScreenPanels.h"

#include "overlays/OverlayScreens.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace zelvo::overlays {

ScreenPanels::ScreenPanels(std::function<void()> onEscape) : onEscape_(std::move(onEscape)) {}

ScreenPanels::~ScreenPanels() { close(); }

void ScreenPanels::open(const MakePanel& make) {
    int index = 0;
    for (QScreen* screen : orderedScreens()) panels_.push_back(make(*screen, index++));
    for (const auto& panel : panels_) panel->show();
    for (const auto& panel : panels_) panel->raise();
    if (!panels_.empty()) {
        panels_.front()->activateWindow();
        panels_.front()->setFocus();
    }
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
}

void ScreenPanels::close() {
    if (!QCoreApplication::instance()) {
        // The program has ended with the overlay open: its windows went with the application.
        for (auto& panel : panels_) (void)panel.release();
        panels_.clear();
        return;
    }
    if (filtering_) QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = false;
    for (const auto& panel : panels_) panel->hide();
    // The press that finishes is still being handled by one of them.
    for (auto& panel : panels_) panel.release()->deleteLater();
    panels_.clear();
}

bool ScreenPanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        onEscape_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zelvo::overlays
