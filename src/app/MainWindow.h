#pragma once
// The main window: the root view, the main menu built from the command table with its items
// enabled by phase, and the window style the root view asks for (floating frameless bar or a
// titled document window). Closing it hides it; the program keeps running. Thread: main thread.

#include "app/AppCommands.h"
#include "app/RootRouting.h"

#include <QtWidgets/QMainWindow>

#include <functional>
#include <map>

class QAction;

namespace zelvo {

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Runs a chosen menu item.
    void setCommandHandler(std::function<void(AppCommand)> handler) { handler_ = std::move(handler); }
    // Enables the phase-bound items for `phase`.
    void updateCommands(const AppPhase& phase);
    QAction* action(AppCommand command) const;

    void applyStyle(const WindowStyle& style);
    const WindowStyle& appliedStyle() const { return style_; }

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

private:
    static constexpr int kMaxRefits = 3;

    void buildMenus();
    // The bar's window: its content's size, whole on its screen.
    void fitFloating();
    void refitFloatingSoon();
    // Sizes the window to what its screen needs, within the available area, and centres it there.
    void fitToScreen();

    std::function<void(AppCommand)> handler_;
    std::map<AppCommand, QAction*> actions_;
    WindowStyle style_;
    bool styled_ = false;
    bool restyling_ = false;
    bool refitQueued_ = false;
    int refits_ = 0;
};

}  // namespace zelvo
