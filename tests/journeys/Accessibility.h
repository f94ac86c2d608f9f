#pragma once
// The program's widgets as a screen reader sees them: Qt's AT-SPI tree on the accessibility bus,
// with each widget's role, name and place on the screen. The journeys find what to click here.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <optional>
#include <vector>

namespace zelvo::journey {

struct Widget {
    QString service;
    QString path;
    QString role;  // "push button", "label", "text", "menu item"...
    QString name;
    QString description;  // the tooltip
    QRect frame;          // on the screen; empty when not shown
    int depth = 0;
    QPoint centre() const { return frame.center(); }
};

class Accessibility {
public:
    // `sessionBus`: the address of the session bus the program talks to.
    explicit Accessibility(const QString& sessionBus);
    ~Accessibility();
    bool isConnected() const;

    // Every shown widget of every program on the bus, in tree order.
    std::vector<Widget> shownWidgets();
    // The first shown widget with this role whose name is `name` (a prefix when `prefix`), waited
    // for up to `milliseconds`.
    std::optional<Widget> waitFor(const QString& role, const QString& name, int milliseconds = 30000,
                                  bool prefix = false);
    std::optional<Widget> waitFor(const std::function<bool(const Widget&)>& matches, int milliseconds = 30000);
    // Whether the widget has the keyboard focus, as a screen reader is told: its window is the
    // active one and it is the window's focus widget.
    bool isFocused(const Widget& widget);
    // The shown widgets, one a line, for a failure's message.
    std::string describe();

private:
    void walk(const QString& service, const QString& path, int depth, std::vector<Widget>& into, int& budget);
    QString name_;
    std::optional<QDBusConnection> bus_;
};

// Waits, turning nothing but the clock, until `done` holds or the time is up.
bool waitUntil(const std::function<bool()>& done, int milliseconds);

}  // namespace zelvo::journey
