#include "app/MainWindow.h"

#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "recording_ui/WindowHelpers.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelvo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), clock_(&HostClock::shared()) {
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

MainWindow::Kind MainWindow::kindOf(const WindowStyle& style) {
    if (style.level == WindowLevel::floating) return Kind::bar;
    return style.resizablePanel ? Kind::instantSetup : Kind::editor;
}

void MainWindow::applyStyle(const WindowStyle& style) {
    const Kind before = kindOf(style_);
    const bool wasStyled = styled_;
    const bool levelChanged = !styled_ || style.level != style_.level;
    const bool kindChanged = !styled_ || kindOf(style) != before;
    const bool toBar = styled_ && levelChanged && style.level == WindowLevel::floating;
    // The screen the window is on before it changes: the next window opens there.
    QScreen* const from = screen();
    style_ = style;
    styled_ = true;
    refits_ = 0;
    lateRefits_ = 0;
    if (levelChanged) sizesPassed_.clear();
    // The frames the window passes through while it changes are not the user's.
    restyling_ = true;
    // The bar's window is never maximized or full screen, whatever the editor's window was.
    if (style.level == WindowLevel::floating) setWindowState(floatingWindowState(windowState()));
    if (style.resizablePanel)
        setMinimumSize(480, 600);
    else if (style.level == WindowLevel::floating)
        setMinimumSize(0, 0);
    const bool wasVisible = isVisible();
    if (levelChanged) {
        centredAt_.reset();
        Qt::WindowFlags flags = Qt::Window;
        if (style.level == WindowLevel::floating) flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
        setWindowFlags(flags);
        setAttribute(Qt::WA_TranslucentBackground, style.level == WindowLevel::floating);
        menuBar()->setVisible(style.level == WindowLevel::normal);
    }
    // Placed while hidden where the flags changed, so the window manager maps it where it is asked.
    if (wasStyled && kindChanged && style.level == WindowLevel::normal) placeDocumentWindow(before);
    if (levelChanged && wasVisible) show();
    restyling_ = false;
    if (style.level == WindowLevel::floating) {
        // A shown floating window changing its screen (the sign-in card giving way to the bar)
        // stays centred where it was.
        const bool placed = !levelChanged && isVisible() && windowHandle() && windowHandle()->isExposed();
        const QPoint centre = frameGeometry().center();
        fitFloating();
        if (toBar && from != nullptr) {
            // The bar comes back in the middle of the screen the document window was on.
            centreOn(*from);
        } else if (placed && frameGeometry().center() != centre) {
            // Kept there as a centring is: the window manager's late reports of the old frame
            // would otherwise leave it at the old top-left.
            keepCentredAt(geometry().center() + (centre - frameGeometry().center()));
            keepWindowOnScreen(*this);
        }
    }
}

void MainWindow::placeDocumentWindow(Kind before) {
    wholeCheckPending_ = true;
    if (restoreFrame()) return;
    if (kindOf(style_) == Kind::instantSetup && before == Kind::bar) {
        QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        if (on == nullptr) return;
        const QRect area = on->availableGeometry();
        setOuterFrame(instantSetupFrame(Rect(area.x(), area.y(), area.width(), area.height())));
        return;
    }
    // The editor from the bar: its size, centred; between the editor and the Instant setup the
    // frame stays, whole on its screen.
    if (before == Kind::bar)
        fitToScreen();
    else
        keepWholeOnScreen();
}

QMargins MainWindow::decorationMargins() const {
    // What the window manager drew last; none is known before the first map.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

void MainWindow::setOuterFrame(const Rect& frame) {
    const QMargins margins = decorationMargins();
    setGeometry(QRect(int(frame.x()) + margins.left(), int(frame.y()) + margins.top(),
                      int(frame.width()) - margins.left() - margins.right(),
                      int(frame.height()) - margins.top() - margins.bottom()));
}

void MainWindow::keepWholeOnScreen() {
    wholeCheckPending_ = false;
    if (!styled_ || style_.level != WindowLevel::normal || isMaximized() || isFullScreen()) return;
    const QRect outer = frameGeometry();
    const Rect frame(outer.x(), outer.y(), outer.width(), outer.height());
    const QPoint pointer = QCursor::pos();
    const ScreenArea* on = screenForWindow(frame, desktopScreens(), Point{double(pointer.x()), double(pointer.y())});
    if (on == nullptr) return;
    const Rect fitted = fitFrameOnScreen(frame, on->available);
    if (fitted.origin == frame.origin && fitted.size == frame.size) return;
    setOuterFrame(fitted);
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

void MainWindow::centreOn(const QScreen& screen) { keepCentredAt(screen.availableGeometry().center()); }

void MainWindow::keepCentredAt(QPoint centre) {
    if (!centredAt_) passedThrough_.clear();
    centredAt_ = centre;
    centredSince_ = clock_->nowSeconds();
    recordPassedThrough(pos());
    move(pos() + (centre - geometry().center()));
}

void MainWindow::recordPassedThrough(QPoint place) {
    if (std::find(passedThrough_.begin(), passedThrough_.end(), place) != passedThrough_.end()) return;
    if (passedThrough_.size() >= kPassedThroughKept) passedThrough_.erase(passedThrough_.begin());
    passedThrough_.push_back(place);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (centredAt_) {
        // Its top-left stays where it was, so its centre before the change is known.
        const QSize old = event->oldSize();
        const QPoint oldCentre = geometry().topLeft() + QPoint((old.width() - 1) / 2, (old.height() - 1) / 2);
        if (old.isValid() && (oldCentre - *centredAt_).manhattanLength() <= 2) {
            centredSince_ = clock_->nowSeconds();
            move(pos() + (*centredAt_ - geometry().center()));
        }
    }
    if (event->spontaneous()) {
        refitFloatingSoon(std::find(sizesPassed_.begin(), sizesPassed_.end(), size()) != sizesPassed_.end());
    } else if (styled_ && style_.level == WindowLevel::floating &&
               std::find(sizesPassed_.begin(), sizesPassed_.end(), size()) == sizesPassed_.end()) {
        if (sizesPassed_.size() >= kPassedThroughKept) sizesPassed_.erase(sizesPassed_.begin());
        sizesPassed_.push_back(size());
    }
    if (event->spontaneous() && wholeCheckPending_) keepWholeOnScreen();
    rememberFrame();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (centredAt_ && !event->spontaneous()) recordPassedThrough(pos());
    if (centredAt_ && (geometry().center() - *centredAt_).manhattanLength() > 2) {
        // Under load the window manager reports the frames of a resize and its move late, the last
        // of them not always the newest; the window goes back to the middle. A report of a place it
        // passed through is such a report whenever it comes; another place is the user's once the
        // window has settled: their place from now on.
        const bool passed =
            std::find(passedThrough_.begin(), passedThrough_.end(), pos()) != passedThrough_.end();
        const bool settling = event->spontaneous() &&
                              (passed || clock_->nowSeconds() - centredSince_ < kSettlingSeconds) &&
                              QGuiApplication::mouseButtons() == Qt::NoButton;
        if (settling) {
            QTimer::singleShot(0, this, [this] {
                if (centredAt_) move(pos() + (*centredAt_ - geometry().center()));
            });
        } else {
            centredAt_.reset();
        }
    }
    if (event->spontaneous() && wholeCheckPending_) keepWholeOnScreen();
    rememberFrame();
}

const char* MainWindow::frameKey() const {
    switch (kindOf(style_)) {
        case Kind::bar: return nullptr;
        case Kind::instantSetup: return kInstantSetupFrameKey;
        case Kind::editor: return kFrameKey;
    }
    return nullptr;
}

void MainWindow::rememberFrame() {
    const char* key = frameKey();
    if (frameStore_ == nullptr || key == nullptr || restyling_ || !styled_ || !isVisible()) return;
    const bool maximized = isMaximized();
    const QRect frame = maximized || isFullScreen() ? normalGeometry() : geometry();
    if (frame.isEmpty()) return;
    frameStore_->setRecordSoon(key, {{"x", frame.x()},
                                     {"y", frame.y()},
                                     {"width", frame.width()},
                                     {"height", frame.height()},
                                     {"maximized", maximized}});
}

bool MainWindow::restoreFrame() {
    const char* key = frameKey();
    if (frameStore_ == nullptr || key == nullptr) return false;
    const std::optional<nlohmann::json> kept = frameStore_->record(key);
    if (!kept || !kept->is_object()) return false;
    const auto number = [&](const char* name) {
        const auto it = kept->find(name);
        return it != kept->end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    if (number("width") <= 0 || number("height") <= 0) return false;
    const QSize size = QSize(number("width"), number("height")).expandedTo(minimumSize());
    // A frame kept on a screen that is gone, or larger than its screen now, comes back whole.
    const QMargins margins = decorationMargins();
    const Rect outer(number("x") - margins.left(), number("y") - margins.top(),
                     size.width() + margins.left() + margins.right(), size.height() + margins.top() + margins.bottom());
    const QPoint pointer = QCursor::pos();
    const ScreenArea* on = screenForWindow(outer, desktopScreens(), Point{double(pointer.x()), double(pointer.y())});
    if (on == nullptr) return false;
    setOuterFrame(fitFrameOnScreen(outer, on->available));
    if (kept->value("maximized", false)) setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void MainWindow::refitFloatingSoon(bool late) {
    // The window manager may size or maximize the bar's window on its own (restoring the editor's
    // frame, answering a request that came late); the bar's window takes the bar's size again. A
    // window manager that insists is left alone after a few tries. Under load it reports, late,
    // sizes the window passed through on its way: those are answered without counting as insisting.
    if (!styled_ || style_.level != WindowLevel::floating || refitQueued_) return;
    if (late ? lateRefits_ >= kMaxLateRefits : refits_ >= kMaxRefits) return;
    if (late) ++lateRefits_;
    refitQueued_ = true;
    QTimer::singleShot(0, this, [this, late] {
        refitQueued_ = false;
        if (style_.level != WindowLevel::floating || !isVisible()) return;
        const QSize before = size();
        const Qt::WindowStates state = windowState();
        if (state != floatingWindowState(state)) setWindowState(floatingWindowState(state));
        fitFloating();
        if (!late && (size() != before || state != windowState())) ++refits_;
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
    const QMargins margins = decorationMargins();
    const QRect area = on->availableGeometry();
    setOuterFrame(documentWindowFrame(Rect(area.x(), area.y(), area.width(), area.height()),
                                      Size{double(inner.width() + margins.left() + margins.right()),
                                           double(inner.height() + margins.top() + margins.bottom())}));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The bar's window takes the size of what it shows now: its content may have changed while it
    // was hidden (onboarding giving way to the bar).
    if (!event->spontaneous() && styled_ && style_.level == WindowLevel::floating) fitFloating();
    // The decoration may be known now; where it is not yet, the window manager's first report of
    // the frame checks again.
    if (wholeCheckPending_) {
        keepWholeOnScreen();
        wholeCheckPending_ = decorationMargins().isNull();
    }
    if (!event->spontaneous() && !restyling_) emit shown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    emit closeRequested();
}

}  // namespace zelvo
