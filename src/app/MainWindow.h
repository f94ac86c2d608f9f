#pragma once
// The main window: the root view, the main menu built from the command table with its items
// enabled by phase, and the window style the root view asks for (floating frameless bar or a
// titled document window: the editor and the Instant setup each keep their own frame and maximized
// state across launches, and open whole on their screen). Closing it hides it; the program keeps
// running. Thread: main thread.

#include "app/AppCommands.h"
#include "app/RootRouting.h"

#include <QtWidgets/QMainWindow>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QScreen;

namespace zelvo {

class Clock;
class UserDefaults;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Runs a chosen menu item.
    void setCommandHandler(std::function<void(AppCommand)> handler) { handler_ = std::move(handler); }
    // Enables the phase-bound items for `phase`.
    void updateCommands(const AppPhase& phase);
    QAction* action(AppCommand command) const;
    // The main menu's menus in their order, for the places that list them while the menu bar is
    // hidden (the tray's menu, the control bar's gear menu).
    const std::vector<QMenu*>& menus() const { return menus_; }

    // Where the document windows' frames are kept; none keeps nothing. The editor and the Instant
    // setup each keep their own.
    void setFrameStore(UserDefaults* store) { frameStore_ = store; }
    // The clock the settling after a centring is measured on; the host's unless a test says.
    void setClock(const Clock& clock) { clock_ = &clock; }
    static constexpr const char* kFrameKey = "editorWindowFrame";
    static constexpr const char* kInstantSetupFrameKey = "instantSetupWindowFrame";

    void applyStyle(const WindowStyle& style);
    const WindowStyle& appliedStyle() const { return style_; }
    // Centres the window on `screen`'s free area; until it is moved, it stays centred there as its
    // size changes (its content arriving, a refit after the window manager resized it).
    void centreOn(const QScreen& screen);
    // Brings a document window that reaches past its screen's free area back whole onto it,
    // shrinking it where it is larger; a maximized one, or the bar's, is left as it is.
    void keepWholeOnScreen();

signals:
    // Each time the window is shown.
    void shown();
    // The user closed the window (it is hidden, not destroyed).
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    enum class Kind { bar, instantSetup, editor };
    static Kind kindOf(const WindowStyle& style);

    static constexpr int kMaxRefits = 3;
    // Late reports of sizes the window passed through are answered more often, but not forever.
    static constexpr int kMaxLateRefits = 16;
    static constexpr double kSettlingSeconds = 4;
    static constexpr std::size_t kPassedThroughKept = 16;

    void buildMenus();
    // Keeps the window's centre at `centre` from now on, as its size changes, until it is moved.
    void keepCentredAt(QPoint centre);
    void recordPassedThrough(QPoint place);
    // The bar's window: its content's size, whole on its screen.
    void fitFloating();
    // `late`: the window manager reported a size the window passed through, not one of its own.
    void refitFloatingSoon(bool late = false);
    // Sizes the window to what its screen needs, within the available area, and centres it there.
    void fitToScreen();
    // Where a document window goes when it takes the place of another kind of window.
    void placeDocumentWindow(Kind before);
    // The window's outer frame (with the window manager's decoration) set to `frame`.
    void setOuterFrame(const Rect& frame);
    QMargins decorationMargins() const;
    const char* frameKey() const;
    void rememberFrame();
    // The kept frame of this kind of window, brought whole onto the screen it belongs to; false
    // when none is kept.
    bool restoreFrame();

    std::function<void(AppCommand)> handler_;
    std::map<AppCommand, QAction*> actions_;
    std::vector<QMenu*> menus_;
    WindowStyle style_;
    bool styled_ = false;
    bool restyling_ = false;
    bool refitQueued_ = false;
    // A document window placed before the window manager decorated it is checked again once its
    // decoration is known.
    bool wholeCheckPending_ = false;
    int refits_ = 0;
    int lateRefits_ = 0;
    // The sizes the floating window took itself since it became floating, newest last.
    std::vector<QSize> sizesPassed_;
    std::optional<QPoint> centredAt_;
    // When it was last centred, in seconds on `clock_`: the window manager's reports that come in
    // soon after are of its way there, not the user moving it.
    double centredSince_ = 0;
    // The places the window was moved through while it is kept centred: a late report of one of
    // them is the window manager catching up, however late it comes.
    std::vector<QPoint> passedThrough_;
    const Clock* clock_;
    UserDefaults* frameStore_ = nullptr;
};

}  // namespace zelvo
