#include "platform/capture/X11WindowManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelvo::x11 {
namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, Free>;

xcb_get_property_cookie_t requestWindows(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1 << 16);
}

std::optional<std::vector<xcb_window_t>> windows(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    PropertyReply reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

WindowManagerLists::WindowManagerLists(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
    const char* names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"};
    xcb_intern_atom_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(connection_, 1, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t* atoms[] = {&check_, &stacking_, &clients_};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(connection_, cookies[i], nullptr));
        if (reply) *atoms[i] = reply->atom;
    }
}

std::optional<std::vector<xcb_window_t>> WindowManagerLists::bottomToTop() const {
    if (check_ == XCB_ATOM_NONE) return std::nullopt;
    xcb_connection_t* c = connection_;
    const auto rootCheck = requestWindows(c, root_, check_);
    const auto stacking = requestWindows(c, root_, stacking_);
    const auto clients = requestWindows(c, root_, clients_);
    const auto checkWindow = windows(c, rootCheck);
    std::optional<std::vector<xcb_window_t>> lists[] = {windows(c, stacking), windows(c, clients)};
    // A running manager keeps a window of its own that names itself; after it ends the root's
    // property names a window that no longer exists.
    if (!checkWindow || checkWindow->size() != 1) return std::nullopt;
    const auto self = windows(c, requestWindows(c, checkWindow->front(), check_));
    if (!self || self->size() != 1 || self->front() != checkWindow->front()) return std::nullopt;
    return lists[0] ? lists[0] : lists[1];
}

bool WindowManagerLists::concerns(xcb_atom_t property) const {
    return property != XCB_ATOM_NONE && (property == check_ || property == stacking_ || property == clients_);
}

}  // namespace zelvo::x11
