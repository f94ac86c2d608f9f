#pragma once
// The desktop window manager's own lists of the windows it manages, read only while it runs: a
// manager that ended (or crashed) leaves its lists on the root, naming windows long gone and missing
// every window made since.

#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace zelvo::x11 {

class WindowManagerLists {
public:
    // Interns the atoms once, on the caller's connection.
    WindowManagerLists(xcb_connection_t* connection, xcb_window_t root);

    // The managed windows bottom to top (the stacking list, else the client list), or nothing when
    // no window manager runs now. Two round trips.
    std::optional<std::vector<xcb_window_t>> bottomToTop() const;

    // Whether a change of this root property can change the answer.
    bool concerns(xcb_atom_t property) const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t check_ = XCB_ATOM_NONE, stacking_ = XCB_ATOM_NONE, clients_ = XCB_ATOM_NONE;
};

}  // namespace zelvo::x11
