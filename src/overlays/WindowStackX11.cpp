// The window stack of an X display: its own connection watches the root for structure and property
// changes; the stack is re-read once per burst of changes, all requests sent before any reply is
// awaited, so a refresh costs three round trips whatever the number of windows.
#include "overlays/WindowStack.h"

#include "platform/capture/X11WindowManager.h"
#include "platform/core/Log.h"

#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zelvo::overlays {
namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

class WindowStackX11 final : public QObject, public WindowStack {
public:
    WindowStackX11(xcb_connection_t* connection, xcb_window_t root, double scale)
        : connection_(connection), root_(root), scale_(scale), managerLists_(connection, root) {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c(), root_, XCB_CW_EVENT_MASK, &mask);
        refreshTimer_.setSingleShot(true);
        refreshTimer_.setInterval(0);
        QObject::connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c()), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
        refresh();
    }

    const std::vector<StackedWindow>& frontToBack() const override { return stack_; }

private:
    xcb_connection_t* c() const { return connection_.get(); }

    void drainEvents() {
        bool changed = false;
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c())) {
            Reply<xcb_generic_event_t> event(raw);
            switch (event->response_type & 0x7f) {
                case XCB_CONFIGURE_NOTIFY:
                case XCB_MAP_NOTIFY:
                case XCB_UNMAP_NOTIFY:
                case XCB_DESTROY_NOTIFY:
                case XCB_REPARENT_NOTIFY:
                case XCB_CIRCULATE_NOTIFY: changed = true; break;
                case XCB_PROPERTY_NOTIFY: {
                    const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                    if (managerLists_.concerns(p->atom)) changed = true;
                    break;
                }
                default: break;
            }
        }
        if (xcb_connection_has_error(c())) {
            notifier_->setEnabled(false);
            return;
        }
        if (changed && !refreshTimer_.isActive()) refreshTimer_.start();
    }

    void refresh() {
        // Bottom to top: the running window manager's list, else the root's children.
        std::vector<xcb_window_t> order;
        if (auto managed = managerLists_.bottomToTop()) {
            order = std::move(*managed);
        } else {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c(), xcb_query_tree(c(), root_), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                order.assign(children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        struct Requests {
            xcb_window_t window;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t position;
        };
        std::vector<Requests> requests;
        requests.reserve(order.size());
        for (xcb_window_t w : order)
            requests.push_back({w, xcb_get_window_attributes(c(), w), xcb_get_geometry(c(), w),
                                xcb_translate_coordinates(c(), w, root_, 0, 0)});
        std::vector<StackedWindow> stack;
        stack.reserve(requests.size());
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c(), it->attributes, nullptr));
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c(), it->geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> p(xcb_translate_coordinates_reply(c(), it->position, nullptr));
            // Gone since the list was read, not shown, or input-only.
            if (!a || !g || !p || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            stack.push_back({it->window, Rect(p->dst_x / scale_, p->dst_y / scale_, g->width / scale_, g->height / scale_)});
        }
        // Events that came in while the replies were awaited are already queued inside xcb.
        drainEvents();
        if (stack == stack_) return;
        stack_ = std::move(stack);
        if (onChanged) onChanged();
    }

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_;
    double scale_;
    x11::WindowManagerLists managerLists_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer refreshTimer_;
    std::vector<StackedWindow> stack_;
};

}  // namespace

std::unique_ptr<WindowStack> makeWindowStackX11(double pixelsPerPoint) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        log("[WindowPicker] The X display has no screen ", screenNumber);
        return nullptr;
    }
    return std::make_unique<WindowStackX11>(connection, it.data->root, pixelsPerPoint > 0 ? pixelsPerPoint : 1);
}

}  // namespace zelvo::overlays
