#include "recording_ui/WindowHelpers.h"

#include "platform/core/Log.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QLayout>

#include <cmath>
#include <cstdio>

namespace zelvo {
namespace {

Rect toRect(const QRect& r) { return Rect(r.x(), r.y(), r.width(), r.height()); }

}  // namespace

std::vector<ScreenArea> desktopScreens() {
    std::vector<ScreenArea> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back({toRect(primary->geometry()), toRect(primary->availableGeometry())});
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) screens.push_back({toRect(screen->geometry()), toRect(screen->availableGeometry())});
    return screens;
}

WindowDragHandle::WindowDragHandle(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(parent->rect());
    lower();
    parent->installEventFilter(this);
}

bool WindowDragHandle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        setGeometry(static_cast<QWidget*>(watched)->rect());
        lower();
    }
    return false;
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWindow* handle = window()->windowHandle();
    // The window manager moves the window when it can; otherwise it follows the pointer here.
    if (handle && handle->startSystemMove()) return;
    dragOrigin_ = event->globalPosition().toPoint();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOrigin_) return;
    const QPoint now = event->globalPosition().toPoint();
    window()->move(window()->pos() + (now - *dragOrigin_));
    dragOrigin_ = now;
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent*) { dragOrigin_.reset(); }

int centreKeepingShift(int before, int after) {
    // Halves are rounded away from zero, so a shrink undoes the grow before it exactly.
    return static_cast<int>(std::lround((before - after) / 2.0));
}

void fitWindowToContent(QWidget& content) {
    QWidget* window = content.window();
    for (QWidget* w = &content; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->layout() != nullptr) w->layout()->activate();
        if (!w->isWindow()) w->updateGeometry();
    }
    if (window->layout() != nullptr) window->layout()->activate();
    // Not adjustSize(): it caps a window at two thirds of its screen, which cuts a bar short on a
    // small screen.
    QSize size = window->sizeHint();
    if (window->layout() != nullptr && window->layout()->hasHeightForWidth())
        size.setHeight(window->layout()->totalHeightForWidth(size.width()));
    if (!size.isValid()) return;
    window->resize(size.expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
}

std::optional<Point> keepWindowOnScreen(QWidget& window, const std::vector<ScreenArea>& screens) {
    const QRect frame = window.frameGeometry();
    const QPoint pointer = QCursor::pos();
    const std::optional<Point> moved =
        clampIntoVisibleScreen(toRect(frame), screens, Point{double(pointer.x()), double(pointer.y())});
    if (moved) window.move(static_cast<int>(std::lround(moved->x)), static_cast<int>(std::lround(moved->y)));
    return moved;
}

EnsureWindowOnScreen::EnsureWindowOnScreen(QWidget& window, TimerSource& timers, ScreensSource screens)
    : QObject(&window), window_(&window), timers_(timers), screens_(std::move(screens)) {
    clampSoon();
}

void EnsureWindowOnScreen::setRevision(int revision) {
    if (revision == revision_) return;
    revision_ = revision;
    clampSoon();
}

void EnsureWindowOnScreen::clampSoon() {
    pending_ = timers_.start(kDelay, TimerRepeat::once, [this] {
        pending_.reset();
        clampIntoVisibleScreen();
    });
}

void EnsureWindowOnScreen::clampIntoVisibleScreen() {
    if (!window_) return;
    QWidget* window = window_->window();
    if (!window->isVisible()) return;
    const QRect frame = window->frameGeometry();
    const std::optional<Point> moved = keepWindowOnScreen(*window, screens_());
    if (!moved) return;
    char line[160];
    std::snprintf(line, sizeof line, "[EnsureWindowOnScreen] window off-screen (%.0f,%.0f) \u2192 clamped to (%.0f,%.0f)",
                  double(frame.x()), double(frame.y()), moved->x, moved->y);
    log(std::string_view(line));
}

}  // namespace zelvo
