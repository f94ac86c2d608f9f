#pragma once
// The display as a person meets it: the pointer and the keyboard through XTest, and pictures of the
// whole screen.

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace zelvo::journey {

class XDesktop {
public:
    XDesktop();
    ~XDesktop();
    bool isConnected() const;

    void moveTo(QPoint where);
    // Pressed and released with a person's pause between, so a window manager that starts a move on
    // a press has its grab in place before the release.
    void click(QPoint where, int button = 1);
    void drag(QPoint from, QPoint to);
    // Printable ASCII, typed key by key (Shift where the keyboard needs it).
    void type(const QString& text);
    // One key by its keysym, with Control and/or Shift held.
    void key(std::uint32_t keysym, bool control = false, bool shift = false);
    QImage screenshot() const;
    QSize screenSize() const;

private:
    struct Keys;
    void button(int number, bool down);
    void keycode(std::uint8_t code, bool down);
    void settle() const;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    QSize size_;
    std::unique_ptr<Keys> keys_;
};

// X keysyms the journeys press.
namespace keysym {
inline constexpr std::uint32_t kReturn = 0xff0d;
inline constexpr std::uint32_t kEscape = 0xff1b;
inline constexpr std::uint32_t kDelete = 0xffff;
inline constexpr std::uint32_t kBackSpace = 0xff08;
inline constexpr std::uint32_t kTab = 0xff09;
inline constexpr std::uint32_t kUp = 0xff52;
inline constexpr std::uint32_t kControl = 0xffe3;
inline constexpr std::uint32_t kShift = 0xffe1;
}  // namespace keysym

}  // namespace zelvo::journey
