#pragma once
// Helpers of the floating windows: a drag handle that moves its window when its empty area is
// dragged, and the keeper that, 0.4 s after it is attached and after each new revision, pulls its
// window back inside the visible area of the screen it overlaps most. Thread: main thread.

#include "platform/core/TimerSource.h"
#include "recording_ui/ControlBarLogic.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace zelvo {

// The screens of the desktop, the first being the primary.
std::vector<ScreenArea> desktopScreens();

// A background that moves its window with the pointer (through the window manager where it can). It
// lies behind its parent's other children and follows the parent's size.
class WindowDragHandle final : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragHandle(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> dragOrigin_;
};

// Fits the window of `content` to what its content now asks for; the layouts between them are
// brought up to date first, since a child's new size otherwise reaches the window only later.
void fitWindowToContent(QWidget& content);
// Moves `window` at once to lie whole on the screen it overlaps most (see clampIntoVisibleScreen);
// where it went, none when it stayed.
std::optional<Point> keepWindowOnScreen(QWidget& window, const std::vector<ScreenArea>& screens = desktopScreens());
// The horizontal move that keeps a window centred when its width goes from `before` to `after`;
// opening and then closing a panel comes back to the same place.
int centreKeepingShift(int before, int after);

class EnsureWindowOnScreen final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{400};
    using ScreensSource = std::function<std::vector<ScreenArea>()>;

    EnsureWindowOnScreen(QWidget& window, TimerSource& timers, ScreensSource screens = desktopScreens);
    // A different revision schedules one check.
    void setRevision(int revision);
    void clampSoon();
    // The check itself: moves the window when it lies partly or wholly off every visible area.
    void clampIntoVisibleScreen();

private:
    QPointer<QWidget> window_;
    TimerSource& timers_;
    ScreensSource screens_;
    int revision_ = 0;
    std::unique_ptr<TimerHandle> pending_;
};

}  // namespace zelvo
