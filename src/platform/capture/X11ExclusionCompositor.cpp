#include "platform/capture/X11ExclusionCompositor.h"

#include <xcb/composite.h>

#include <algorithm>
#include <cstring>

namespace zelvo::x11 {

namespace {

struct Area {
    int x, y, width, height;
    bool empty() const { return width <= 0 || height <= 0; }
};

Area intersect(const Area& a, const Area& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Source-over of premultiplied pixels.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t alpha = src >> 24;
    if (alpha == 255) return src;
    if (alpha == 0) return dst;
    const std::uint32_t inverse = 255 - alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF;
        const std::uint32_t d = (dst >> shift) & 0xFF;
        out |= std::min<std::uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

ExclusionCompositor::ExclusionCompositor(const Connection& connection,
                                         std::vector<std::int64_t> excludedProcessIDs)
    : connection_(connection), excluded_(std::move(excludedProcessIDs)) {
    if (excluded_.empty() || !connection_.hasComposite()) return;
    auto* c = connection_.get();
    xcb_composite_redirect_subwindows(c, connection_.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    active_ = true;
}

ExclusionCompositor::~ExclusionCompositor() {
    if (!active_) return;
    xcb_composite_unredirect_subwindows(connection_.get(), connection_.root(),
                                        XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(connection_.get());
}

void ExclusionCompositor::noteEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
        case XCB_PROPERTY_NOTIFY:
            dirty_ = true;
            break;
        default:
            break;
    }
}

bool ExclusionCompositor::isExcluded(xcb_window_t window) {
    if (auto it = ownership_.find(window); it != ownership_.end()) return it->second;
    const bool excluded = windowOfProcesses(connection_.get(), connection_.atoms().netWmPid, window, excluded_);
    ownership_[window] = excluded;
    return excluded;
}

void ExclusionCompositor::refresh() {
    dirty_ = false;
    stack_.clear();
    auto* c = connection_.get();
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, connection_.root()), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (int i = 0; i < count; ++i) {
        attributeCookies.push_back(xcb_get_window_attributes(c, children[i]));
        geometryCookies.push_back(xcb_get_geometry(c, children[i]));
    }
    std::unordered_map<xcb_window_t, bool> stillThere;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[static_cast<std::size_t>(i)], nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, geometryCookies[static_cast<std::size_t>(i)], nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
            continue;
        }
        TopLevel top;
        top.window = children[i];
        top.x = geometry->x;
        top.y = geometry->y;
        top.width = geometry->width + 2 * geometry->border_width;
        top.height = geometry->height + 2 * geometry->border_width;
        top.depth = geometry->depth;
        top.excluded = isExcluded(top.window);
        stillThere[top.window] = top.excluded;
        stack_.push_back(top);
    }
    ownership_ = std::move(stillThere);

    const auto background =
        connection_.cardinals(connection_.root(), connection_.atoms().rootPixmap, XCB_ATOM_PIXMAP);
    background_ = background && !background->empty() ? background->front() : XCB_NONE;
}

void ExclusionCompositor::paintBackground(std::vector<std::uint32_t>& patch, int x, int y, int width,
                                          int height) {
    std::fill(patch.begin(), patch.end(), 0xFF000000u);
    if (background_ == XCB_NONE) return;
    auto* c = connection_.get();
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, background_, static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                                static_cast<std::uint16_t>(height), ~0u);
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    for (std::size_t i = 0; i < patch.size(); ++i) patch[i] = pixels[i] | 0xFF000000u;
}

void ExclusionCompositor::apply(std::uint8_t* image, std::size_t stride, int x, int y, int width,
                                int height) {
    if (!active_) return;
    if (dirty_) refresh();
    const Area grab{x, y, width, height};
    auto* c = connection_.get();
    for (const TopLevel& own : stack_) {
        if (!own.excluded) continue;
        const Area area = intersect({own.x, own.y, own.width, own.height}, grab);
        if (area.empty()) continue;
        std::vector<std::uint32_t> patch(static_cast<std::size_t>(area.width) *
                                         static_cast<std::size_t>(area.height));
        paintBackground(patch, area.x, area.y, area.width, area.height);
        for (const TopLevel& other : stack_) {
            if (other.excluded) continue;
            const Area piece = intersect({other.x, other.y, other.width, other.height}, area);
            if (piece.empty() || connection_.bitsPerPixel(other.depth) != 32) continue;
            NamedPixmap pixmap(c, other.window);
            if (!pixmap.isValid()) continue;
            auto cookie = xcb_get_image(
                c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap.id(), static_cast<std::int16_t>(piece.x - other.x),
                static_cast<std::int16_t>(piece.y - other.y), static_cast<std::uint16_t>(piece.width),
                static_cast<std::uint16_t>(piece.height), ~0u);
            Reply<xcb_get_image_reply_t> pixels(xcb_get_image_reply(c, cookie, nullptr));
            if (!pixels || xcb_get_image_data_length(pixels.get()) < piece.width * piece.height * 4) continue;
            const auto* source = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(pixels.get()));
            const bool opaque = other.depth != 32;
            for (int row = 0; row < piece.height; ++row) {
                const std::uint32_t* from =
                    source + static_cast<std::size_t>(row) * static_cast<std::size_t>(piece.width);
                std::uint32_t* to =
                    patch.data() +
                    static_cast<std::size_t>(piece.y - area.y + row) * static_cast<std::size_t>(area.width) +
                    static_cast<std::size_t>(piece.x - area.x);
                for (int col = 0; col < piece.width; ++col) {
                    to[col] = opaque ? (from[col] | 0xFF000000u) : over(from[col], to[col]);
                }
            }
        }
        for (int row = 0; row < area.height; ++row) {
            std::memcpy(image + static_cast<std::size_t>(area.y - y + row) * stride +
                            static_cast<std::size_t>(area.x - x) * 4,
                        patch.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(area.width),
                        static_cast<std::size_t>(area.width) * 4);
        }
    }
}

}  // namespace zelvo::x11
