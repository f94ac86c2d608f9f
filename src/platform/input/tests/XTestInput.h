#pragma once
// Fake keyboard and pointer input on the test display through XTest, and plain windows that name
// their process, for the input tests of every module. Thread: the test's.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zelvo::test {

// Keycodes of the default US map of the test server.
inline constexpr std::uint8_t kShift = 50;
inline constexpr std::uint8_t kControl = 37;
inline constexpr std::uint8_t kA = 38;
inline constexpr std::uint8_t kS = 39;
inline constexpr std::uint8_t kReturn = 36;

class FakeInput {
public:
    FakeInput() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~FakeInput() { xcb_disconnect(connection_); }
    void moveTo(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        sync();
    }
    void button(std::uint8_t number, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(std::uint8_t keycode) {
        key(keycode, true);
        key(keycode, false);
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Top-level windows laid side by side on the test display, unmanaged, each with the process id
// its client gives (none: no _NET_WM_PID), optionally inside a frame the way a window manager
// wraps its clients.
class SideBySideWindows {
public:
    SideBySideWindows() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        static constexpr const char kPid[] = "_NET_WM_PID";
        auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(kPid), kPid), nullptr);
        pidAtom_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
    }
    ~SideBySideWindows() { xcb_disconnect(c_); }

    // A 100 x 100 window at (x, y).
    void add(int x, std::optional<std::uint32_t> pid, bool framed, int y = 50) {
        const xcb_window_t top = make(screen_->root, x, y, 100, 100);
        xcb_window_t client = top;
        if (framed) client = make(top, 0, 0, 100, 100);
        if (pid) xcb_change_property(c_, XCB_PROP_MODE_REPLACE, client, pidAtom_, XCB_ATOM_CARDINAL, 32, 1, &*pid);
        if (framed) xcb_map_window(c_, client);
        xcb_map_window(c_, top);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

private:
    xcb_window_t make(xcb_window_t parent, int x, int y, int width, int height) {
        const xcb_window_t window = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen_->white_pixel, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return window;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

}  // namespace zelvo::test
