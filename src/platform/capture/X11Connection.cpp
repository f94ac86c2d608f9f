#include "platform/capture/X11Connection.h"

#include <algorithm>

#include "platform/capture/CaptureError.h"
#include "platform/capture/ScreenContent.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <cstring>

namespace zelvo::x11 {

namespace {

struct WindowTypeName {
    const char* atom;
    WindowLayer layer;
};

// EWMH window types that are not ordinary application windows.
constexpr std::array<WindowTypeName, 11> kWindowTypes{{
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowLayer::Desktop},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowLayer::Dock},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowLayer::Dock},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_COMBO", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_DND", WindowLayer::Overlay},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowLayer::Overlay},
}};

}  // namespace

Connection::Connection(const std::string& displayName) {
    int screenNumber = 0;
    connection_.reset(xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber));
    if (!connection_ || xcb_connection_has_error(connection_.get())) {
        throw captureError(CaptureErrorCode::DisplayUnavailable,
                           displayName.empty() ? "no X display reachable" : displayName);
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_.get());
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0 || it.data == nullptr)
        throw captureError(CaptureErrorCode::DisplayUnavailable, "no screen");
    screen_ = it.data;
    screenNumber_ = screenNumber;

    auto* c = connection_.get();
    auto shmCookie = xcb_shm_query_version(c);
    auto compositeCookie = xcb_composite_query_version(c, 0, 4);
    auto fixesCookie = xcb_xfixes_query_version(c, 4, 0);
    auto randrCookie = xcb_randr_query_version(c, 1, 5);
    Reply<xcb_shm_query_version_reply_t> shm(xcb_shm_query_version_reply(c, shmCookie, nullptr));
    Reply<xcb_composite_query_version_reply_t> composite(
        xcb_composite_query_version_reply(c, compositeCookie, nullptr));
    Reply<xcb_xfixes_query_version_reply_t> fixes(xcb_xfixes_query_version_reply(c, fixesCookie, nullptr));
    Reply<xcb_randr_query_version_reply_t> randr(xcb_randr_query_version_reply(c, randrCookie, nullptr));
    hasShm_ = shm != nullptr;
    hasComposite_ = composite && (composite->major_version > 0 || composite->minor_version >= 2);
    hasXFixes_ = fixes && fixes->major_version >= 4;
    hasRandrMonitors_ = randr && (randr->major_version > 1 || randr->minor_version >= 5);

    atoms_.netWmName = intern("_NET_WM_NAME");
    atoms_.utf8String = intern("UTF8_STRING");
    atoms_.netWmPid = intern("_NET_WM_PID");
    atoms_.netWmState = intern("_NET_WM_STATE");
    atoms_.netWmStateHidden = intern("_NET_WM_STATE_HIDDEN");
    atoms_.netWmWindowType = intern("_NET_WM_WINDOW_TYPE");
    atoms_.wmState = intern("WM_STATE");
    atoms_.rootPixmap = intern("_XROOTPMAP_ID");
    for (const auto& type : kWindowTypes) {
        atoms_.windowTypes.emplace_back(intern(type.atom), static_cast<int>(type.layer));
    }
}

xcb_atom_t Connection::intern(const char* name) const {
    auto cookie = xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(get(), cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

int Connection::bitsPerPixel(std::uint8_t depth) const {
    auto it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(get()));
    for (; it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    }
    return 0;
}

std::optional<std::vector<std::uint32_t>> Connection::cardinals(xcb_window_t window, xcb_atom_t property,
                                                                xcb_atom_t type) const {
    auto cookie = xcb_get_property(get(), 0, window, property, type, 0, 1 << 16);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(get(), cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::optional<std::string> Connection::text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    auto cookie = xcb_get_property(get(), 0, window, property, type, 0, 1 << 16);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(get(), cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

namespace {

bool pidIn(xcb_connection_t* c, xcb_get_property_cookie_t cookie, const std::vector<std::int64_t>& processIDs) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return false;
    const std::uint32_t pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::find(processIDs.begin(), processIDs.end(), static_cast<std::int64_t>(pid)) != processIDs.end();
}

}  // namespace

bool windowOfProcesses(xcb_connection_t* c, xcb_atom_t netWmPid, xcb_window_t window,
                       const std::vector<std::int64_t>& processIDs) {
    if (window == XCB_NONE || netWmPid == XCB_ATOM_NONE || processIDs.empty()) return false;
    const auto own = xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    const auto treeCookie = xcb_query_tree(c, window);
    if (pidIn(c, own, processIDs)) {
        xcb_discard_reply(c, treeCookie.sequence);
        return true;
    }
    // A window manager's frame carries no pid; its client one level down does.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_property(c, 0, children[i], netWmPid, XCB_ATOM_CARDINAL, 0, 1));
    bool found = false;
    for (const auto& cookie : cookies) found = pidIn(c, cookie, processIDs) || found;
    return found;
}

std::string Connection::atomName(xcb_atom_t atom) const {
    auto cookie = xcb_get_atom_name(get(), atom);
    Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(get(), cookie, nullptr));
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

ShmSegment::ShmSegment(xcb_connection_t* connection, std::size_t size)
    : connection_(connection), size_(size) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) throw captureError(CaptureErrorCode::DisplayUnavailable, "shared memory unavailable");
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        throw captureError(CaptureErrorCode::DisplayUnavailable, "shared memory cannot be mapped");
    }
    data_ = static_cast<std::uint8_t*>(address);
    segment_ = xcb_generate_id(connection_);
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_shm_attach_checked(connection_, segment_, static_cast<std::uint32_t>(id), 0)));
    // Marked for removal at once: it goes away with the last detach, even if we crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(data_);
        throw captureError(CaptureErrorCode::DisplayUnavailable, "the X server cannot share memory with us");
    }
}

ShmSegment::~ShmSegment() {
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    shmdt(data_);
}

NamedPixmap::NamedPixmap(xcb_connection_t* connection, xcb_window_t window) : connection_(connection) {
    pixmap_ = xcb_generate_id(connection_);
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_composite_name_window_pixmap_checked(connection_, window, pixmap_)));
    valid_ = error == nullptr;
}

NamedPixmap::~NamedPixmap() {
    if (valid_) xcb_free_pixmap(connection_, pixmap_);
}

}  // namespace zelvo::x11
