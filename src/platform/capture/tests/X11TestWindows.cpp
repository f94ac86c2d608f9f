#include "X11TestWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zelvo::test {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

}  // namespace

X11TestWindows::X11TestWindows() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11TestWindows::~X11TestWindows() { xcb_disconnect(connection_); }

std::uint32_t X11TestWindows::create(const TestWindowOptions& options) {
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t values[] = {options.rgb};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<std::int16_t>(options.x),
                      static_cast<std::int16_t>(options.y), static_cast<std::uint16_t>(options.width),
                      static_cast<std::uint16_t>(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    if (!options.title.empty()) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(connection_, "_NET_WM_NAME"),
                            atom(connection_, "UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(options.title.size()), options.title.data());
    }
    std::string classes = options.instance + '\0' + options.windowClass + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(classes.size()), classes.data());
    if (options.pid != 0) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(connection_, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &options.pid);
    }
    xcb_map_window(connection_, window);
    sync();
    return window;
}

void X11TestWindows::move(std::uint32_t window, int x, int y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
}

void X11TestWindows::raise(std::uint32_t window) {
    const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    sync();
}

void X11TestWindows::destroy(std::uint32_t window) {
    xcb_destroy_window(connection_, window);
    sync();
}

void X11TestWindows::setWindowList(std::uint32_t window, const char* property,
                                   const std::vector<std::uint32_t>& windows) {
    const xcb_window_t target = window == 0 ? root_ : window;
    if (windows.empty()) {
        xcb_delete_property(connection_, target, atom(connection_, property));
    } else {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, target, atom(connection_, property),
                            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(windows.size()), windows.data());
    }
    sync();
}

void X11TestWindows::sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace zelvo::test
