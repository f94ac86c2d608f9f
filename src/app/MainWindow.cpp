#include "app/MainWindow.h"

#include "platform/core/UserDefaults.h"
#include "recording_ui/WindowHelpers.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <nlohmann/json.hpp>

namespace zelvo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zelvo"));
    setObjectName(QStringLiteral("main"));
    buildMenus();
}

void MainWindow::buildMenus() {
    std::map<AppMenu, QMenu*> menus;
    for (const AppMenuSpec& spec : appMenus()) {
        menus[spec.menu] = menuBar()->addMenu(QString::fromUtf8(spec.title));
        menus_.push_back(menus[spec.menu]);
    }
    for (const AppCommandSpec& spec : appCommands()) {
        QMenu* menu = menus.at(spec.menu);
        if (spec.separatorBefore) menu->addSeparator();
        QAction* action = menu->addAction(QString::fromUtf8(spec.title));
        if (spec.key != QKeyCombination()) action->setShortcut(QKeySequence(spec.key));
        // The menu bar hides with a frameless window; its shortcuts must still work.
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        const AppCommand command = spec.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (handler_) handler_(command);
        });
        actions_[command] = action;
    }
    updateCommands(AppPhase::setup());
}

QAction* MainWindow::action(AppCommand command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::updateCommands(const AppPhase& phase) {
    for (const auto& [command, action] : actions_) action->setEnabled(isCommandEnabled(command, phase));
}

void MainWindow::applyStyle(const WindowStyle& style) {
    const bool levelChanged = !styled_ || style.level != style_.level;
    const bool leavesBar = styled_ && levelChanged && style.level == WindowLevel::normal;
    style_ = style;
    styled_ = true;
    refits_ = 0;
    // The bar's window is never maximized or full screen, whatever the editor's window was.
    if (style.level == WindowLevel::floating) setWindowState(floatingWindowState(windowState()));
    if (levelChanged) {
        centredAt_.reset();
        // The frames the window passes through while it changes are not the user's.
        restyling_ = true;
        const bool wasVisible = isVisible();
        Qt::WindowFlags flags = Qt::Window;
        if (style.level == WindowLevel::floating) flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        setWindowFlags(flags);
        setAttribute(Qt::WA_TranslucentBackground, style.level == WindowLevel::floating);
        menuBar()->setVisible(style.level == WindowLevel::normal);
        // Placed while hidden, so the window manager maps it where it is asked to be.
        if (leavesBar && wasVisible && !restoreFrame()) fitToScreen();
        if (wasVisible) show();
        restyling_ = false;
    }
    if (style.resizablePanel)
        setMinimumSize(480, 600);
    else if (style.level == WindowLevel::floating)
        setMinimumSize(0, 0);
    if (style.level == WindowLevel::floating) {
        // A shown floating window changing its screen (the sign-in card giving way to the bar)
        // stays centred where it was.
        const bool placed = !levelChanged && isVisible() && windowHandle() && windowHandle()->isExposed();
        const QPoint centre = frameGeometry().center();
        fitFloating();
        if (placed && frameGeometry().center() != centre) {
            QRect frame = frameGeometry();
            frame.moveCenter(centre);
            move(frame.topLeft());
            keepWindowOnScreen(*this);
        }
    }
}

void MainWindow::fitFloating() {
    fitWindowToContent(*this);
    if (isVisible()) keepWindowOnScreen(*this);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        refitFloatingSoon();
        rememberFrame();
    }
}

void MainWindow::centreOn(const QScreen& screen) {
    const QPoint centre = screen.availableGeometry().center();
    centredAt_ = centre;
    centredSince_.start();
    move(pos() + (centre - geometry().center()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (centredAt_) {
        // Its top-left stays where it was, so its centre before the change is known.
        const QSize old = event->oldSize();
        const QPoint oldCentre = geometry().topLeft() + QPoint((old.width() - 1) / 2, (old.height() - 1) / 2);
        if (old.isValid() && (oldCentre - *centredAt_).manhattanLength() <= 2) {
            centredSince_.start();
            move(pos() + (*centredAt_ - geometry().center()));
        }
    }
    if (event->spontaneous()) refitFloatingSoon();
    rememberFrame();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (centredAt_ && (geometry().center() - *centredAt_).manhattanLength() > 2) {
        // Under load the window manager reports the frames of a resize and its move late, the last
        // of them not always the newest; the window goes back to the middle. Later, a move is the
        // user's: their place from now on.
        const bool settling = event->spontaneous() && centredSince_.isValid() &&
                              centredSince_.elapsed() < kSettlingMs &&
                              QGuiApplication::mouseButtons() == Qt::NoButton;
        if (settling) {
            QTimer::singleShot(0, this, [this] {
                if (centredAt_) move(pos() + (*centredAt_ - geometry().center()));
            });
        } else {
            centredAt_.reset();
        }
    }
    rememberFrame();
}

void MainWindow::rememberFrame() {
    if (frameStore_ == nullptr || restyling_ || !styled_ || style_.level != WindowLevel::normal || !isVisible())
        return;
    const bool maximized = isMaximized();
    const QRect frame = maximized || isFullScreen() ? normalGeometry() : geometry();
    if (frame.isEmpty()) return;
    frameStore_->setRecordSoon(kFrameKey, {{"x", frame.x()},
                                           {"y", frame.y()},
                                           {"width", frame.width()},
                                           {"height", frame.height()},
                                           {"maximized", maximized}});
}

bool MainWindow::restoreFrame() {
    if (frameStore_ == nullptr) return false;
    const std::optional<nlohmann::json> kept = frameStore_->record(kFrameKey);
    if (!kept || !kept->is_object()) return false;
    const auto number = [&](const char* key) { return kept->value(key, 0); };
    const QRect frame(number("x"), number("y"), number("width"), number("height"));
    if (frame.width() <= 0 || frame.height() <= 0 || QGuiApplication::screenAt(frame.center()) == nullptr)
        return false;
    setGeometry(QRect(frame.topLeft(), frame.size().expandedTo(minimumSize())));
    if (kept->value("maximized", false)) setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void MainWindow::refitFloatingSoon() {
    // The window manager may size or maximize the bar's window on its own (restoring the editor's
    // frame, answering a request that came late); the bar's window takes the bar's size again. A
    // window manager that insists is left alone after a few tries.
    if (!styled_ || style_.level != WindowLevel::floating || refitQueued_ || refits_ >= kMaxRefits) return;
    refitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refitQueued_ = false;
        if (style_.level != WindowLevel::floating || !isVisible()) return;
        const QSize before = size();
        const Qt::WindowStates state = windowState();
        if (state != floatingWindowState(state)) setWindowState(floatingWindowState(state));
        fitFloating();
        if (size() != before || state != windowState()) ++refits_;
    });
}

void MainWindow::fitToScreen() {
    // The bar's screen is the one the user is on.
    QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (on == nullptr) return;
    // The new screen's minimum is known once the layouts have taken it in.
    if (QWidget* central = centralWidget(); central != nullptr) {
        if (central->layout() != nullptr) central->layout()->activate();
        central->updateGeometry();
    }
    if (layout() != nullptr) layout()->activate();
    const QSize inner = size().expandedTo(minimumSizeHint()).expandedTo(minimumSize());
    // The frame the window manager drew last; none is known before the first map.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect area = on->availableGeometry();
    const Rect placed = documentWindowFrame(
        Rect(area.x(), area.y(), area.width(), area.height()),
        Size{double(inner.width() + margins.left() + margins.right()),
             double(inner.height() + margins.top() + margins.bottom())});
    setGeometry(QRect(int(placed.x()) + margins.left(), int(placed.y()) + margins.top(),
                      int(placed.width()) - margins.left() - margins.right(),
                      int(placed.height()) - margins.top() - margins.bottom()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !restyling_) emit shown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    emit closeRequested();
}

}  // namespace zelvo
