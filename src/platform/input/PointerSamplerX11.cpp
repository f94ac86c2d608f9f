#include "platform/input/InputError.h"
#include "platform/input/PointerSampler.h"
#include "platform/capture/X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zelvo {

namespace {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

class PointerSamplerX11 final : public PointerSampler {
public:
    PointerSamplerX11(const std::string& displayName, double scale) : scale_(scale > 0 ? scale : 1) {
        connection_.reset(xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr));
        if (!connection_ || xcb_connection_has_error(connection_.get())) {
            throw inputError(InputErrorCode::DisplayUnavailable);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        Reply<xcb_xfixes_query_version_reply_t> fixes(xcb_xfixes_query_version_reply(
            connection_.get(), xcb_xfixes_query_version(connection_.get(), 4, 0), nullptr));
        hasXFixes_ = fixes && fixes->major_version >= 2;
        static constexpr const char kPid[] = "_NET_WM_PID";
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 1, std::strlen(kPid), kPid), nullptr));
        netWmPid_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::optional<PointerSample> sample() override {
        auto* c = connection_.get();
        if (xcb_connection_has_error(c)) return std::nullopt;
        auto pointerCookie = xcb_query_pointer(c, root_);
        xcb_xfixes_get_cursor_image_and_name_cookie_t cursorCookie{};
        if (hasXFixes_) cursorCookie = xcb_xfixes_get_cursor_image_and_name(c);
        Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
        Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> cursor(
            hasXFixes_ ? xcb_xfixes_get_cursor_image_and_name_reply(c, cursorCookie, nullptr) : nullptr);
        if (!pointer) return std::nullopt;

        PointerSample result;
        result.location = {pointer->root_x / scale_, pointer->root_y / scale_};
        if (pointer->mask & XCB_BUTTON_MASK_1) result.buttons |= kLeftButton;
        if (pointer->mask & XCB_BUTTON_MASK_3) result.buttons |= kRightButton;
        if (pointer->mask & XCB_BUTTON_MASK_2) result.buttons |= kMiddleButton;
        result.overOwnWindow = isOwn(pointer->child);
        if (cursor) {
            result.cursorName.assign(
                xcb_xfixes_get_cursor_image_and_name_name(cursor.get()),
                static_cast<std::size_t>(xcb_xfixes_get_cursor_image_and_name_name_length(cursor.get())));
            result.cursor = systemCursorForName(result.cursorName);
            result.hotSpot = {static_cast<double>(cursor->xhot), static_cast<double>(cursor->yhot)};
            result.cursorSize = {static_cast<double>(cursor->width), static_cast<double>(cursor->height)};
        }
        return result;
    }

private:
    // The top-level window under the pointer is ours; asked again when it changes, and every half
    // second, since a window's id may come back for another one.
    bool isOwn(xcb_window_t top) {
        if (top == XCB_NONE) return false;
        if (top != lastTop_ || ++askedAgainIn_ >= 30) {
            lastTop_ = top;
            askedAgainIn_ = 0;
            lastTopIsOwn_ = x11::windowOfProcesses(connection_.get(), netWmPid_, top, {static_cast<std::int64_t>(::getpid())});
        }
        return lastTopIsOwn_;
    }

    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection_;
    xcb_atom_t netWmPid_ = XCB_ATOM_NONE;
    xcb_window_t lastTop_ = XCB_NONE;
    bool lastTopIsOwn_ = false;
    int askedAgainIn_ = 0;
    xcb_window_t root_ = 0;
    double scale_;
    bool hasXFixes_ = false;
};

}  // namespace

std::unique_ptr<PointerSampler> makePointerSamplerX11(std::string displayName, double scale) {
    return std::make_unique<PointerSamplerX11>(displayName, scale);
}

}  // namespace zelvo
