#include "platform/capture/X11ExclusionCompositor.h"

#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace zelvo::x11 {

namespace {

using Area = ExclusionCompositor::Area;

// Drawn into the reader before each read, it marks the pixels the root's background did not paint
// over. A background of just this colour reads as unknown and is filled from around, which gives
// the same colour.
constexpr std::uint32_t kSentinel = 0x000A0B0Cu;
constexpr int kRing = 3;  // pixels around an area whose colour stands in for what was never seen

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
                                         std::vector<std::int64_t> excludedProcessIDs, bool readRootBackground)
    : connection_(connection), excluded_(std::move(excludedProcessIDs)), readRoot_(readRootBackground) {
    if (excluded_.empty() || !connection_.hasComposite()) return;
    auto* c = connection_.get();
    xcb_composite_redirect_subwindows(c, connection_.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, &mask);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(connection_.screenNumber());
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(selection.size()), selection.c_str()), nullptr));
    if (atom) compositingManager_ = atom->atom;
    xcb_flush(c);
    active_ = true;
}

ExclusionCompositor::~ExclusionCompositor() {
    if (!active_) return;
    dropReader();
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
        if (children[i] == reader_ || !attributes || !geometry ||
            attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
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
    if (background_ != XCB_NONE || !readRoot_) return;
    // A compositing manager draws the desktop itself: the root's background is not what shows, and
    // the reader would show over it.
    if (compositingManager_ != XCB_ATOM_NONE) {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, compositingManager_), nullptr));
        if (owner && owner->owner != XCB_NONE) {
            dropReader();
            return;
        }
    }

    // The reader spans what our windows cover on the root.
    const Area screen{0, 0, connection_.screen().width_in_pixels, connection_.screen().height_in_pixels};
    Area span;
    for (const TopLevel& own : stack_) {
        if (!own.excluded) continue;
        const Area area = intersect({own.x, own.y, own.width, own.height}, screen);
        if (area.empty()) continue;
        if (span.empty()) {
            span = area;
            continue;
        }
        const int x1 = std::max(span.x + span.width, area.x + area.width);
        const int y1 = std::max(span.y + span.height, area.y + area.height);
        span.x = std::min(span.x, area.x);
        span.y = std::min(span.y, area.y);
        span.width = x1 - span.x;
        span.height = y1 - span.y;
    }
    if (!span.empty()) placeReader(span);
}

void ExclusionCompositor::placeReader(const Area& area) {
    auto* c = connection_.get();
    if (reader_ == XCB_NONE) {
        // Unmanaged, beneath every other window, with a background taken over from the root, so it
        // looks like the bare desktop wherever it shows; the pointer passes through it.
        reader_ = xcb_generate_id(c);
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, reader_, connection_.root(), static_cast<std::int16_t>(area.x),
                          static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        if (connection_.hasXFixes()) {
            const xcb_xfixes_region_t none = xcb_generate_id(c);
            xcb_xfixes_create_region(c, none, 0, nullptr);
            xcb_xfixes_set_window_shape_region(c, reader_, 2 /* the input shape */, 0, 0, none);
            xcb_xfixes_destroy_region(c, none);
        }
        // Ours, so that no window list offers it.
        const auto pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, reader_, connection_.atoms().netWmPid, XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        sentinel_ = xcb_generate_id(c);
        const std::uint32_t foreground = kSentinel;
        xcb_create_gc(c, sentinel_, reader_, XCB_GC_FOREGROUND, &foreground);
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, reader_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        xcb_map_window(c, reader_);
        readerArea_ = area;
    } else if (!(area == readerArea_)) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(area.x), static_cast<std::uint32_t>(area.y),
                                        static_cast<std::uint32_t>(area.width),
                                        static_cast<std::uint32_t>(area.height), XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, reader_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
        readerArea_ = area;
    }
    xcb_flush(c);
}

void ExclusionCompositor::dropReader() {
    auto* c = connection_.get();
    if (sentinel_ != XCB_NONE) xcb_free_gc(c, sentinel_);
    if (reader_ != XCB_NONE) xcb_destroy_window(c, reader_);
    sentinel_ = XCB_NONE;
    reader_ = XCB_NONE;
    readerArea_ = {};
    readerTrusted_ = false;
    xcb_flush(c);
}

bool ExclusionCompositor::readWallpaper(std::vector<std::uint32_t>& patch, const Area& area) {
    auto* c = connection_.get();
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, background_, static_cast<std::int16_t>(area.x),
                                static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                                static_cast<std::uint16_t>(area.height), ~0u);
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < area.width * area.height * 4) return false;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    for (std::size_t i = 0; i < patch.size(); ++i) patch[i] = pixels[i] | 0xFF000000u;
    return true;
}

void ExclusionCompositor::readRootBackground(std::vector<std::uint32_t>& patch, std::vector<std::uint8_t>& known,
                                             const Area& area) {
    const Area inReader = intersect(area, readerArea_);
    if (reader_ == XCB_NONE || inReader.empty() || connection_.bitsPerPixel(connection_.screen().root_depth) != 32)
        return;
    auto* c = connection_.get();
    const xcb_rectangle_t rect{static_cast<std::int16_t>(inReader.x - readerArea_.x),
                               static_cast<std::int16_t>(inReader.y - readerArea_.y),
                               static_cast<std::uint16_t>(inReader.width),
                               static_cast<std::uint16_t>(inReader.height)};
    const auto readBack = [&]() {
        NamedPixmap pixmap(c, reader_);
        if (!pixmap.isValid()) return Reply<xcb_get_image_reply_t>();
        auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap.id(), rect.x, rect.y, rect.width, rect.height, ~0u);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, nullptr));
        if (image && xcb_get_image_data_length(image.get()) < inReader.width * inReader.height * 4) image.reset();
        return image;
    };
    // Before the first read, what the reader shows now: put back if the root turns out to have no
    // background, so that the mark never stays on the screen.
    Reply<xcb_get_image_reply_t> before;
    if (!readerChecked_) before = readBack();
    // Marked, then painted over with the background as it is now.
    xcb_poly_fill_rectangle(c, reader_, sentinel_, 1, &rect);
    xcb_clear_area(c, 0, reader_, rect.x, rect.y, rect.width, rect.height);
    const Reply<xcb_get_image_reply_t> image = readBack();
    if (!image) return;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    bool whole = inReader == area;
    for (int row = 0; row < inReader.height; ++row) {
        for (int col = 0; col < inReader.width; ++col) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(inReader.width) +
                                               static_cast<std::size_t>(col)] &
                                        0x00FFFFFFu;
            if (pixel == kSentinel) {
                whole = false;
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(inReader.y - area.y + row) * static_cast<std::size_t>(area.width) +
                                   static_cast<std::size_t>(inReader.x - area.x + col);
            patch[at] = pixel | 0xFF000000u;
            known[at] = 1;
        }
    }
    readerTrusted_ = whole;
    if (readerChecked_) return;
    readerChecked_ = true;
    if (std::find(known.begin(), known.end(), std::uint8_t{1}) != known.end()) return;
    // Nothing painted: the root has no background to read. The reader goes, leaving the screen as
    // it was.
    if (before)
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, reader_, sentinel_, rect.width, rect.height, rect.x, rect.y, 0,
                      connection_.screen().root_depth, xcb_get_image_data_length(before.get()),
                      xcb_get_image_data(before.get()));
    dropReader();
    readRoot_ = false;
}

void ExclusionCompositor::paintBackground(std::vector<std::uint32_t>& patch, std::vector<std::uint8_t>& known,
                                          const Area& area) {
    std::fill(patch.begin(), patch.end(), 0xFF000000u);
    std::fill(known.begin(), known.end(), std::uint8_t{0});
    if (background_ != XCB_NONE) {
        if (readWallpaper(patch, area)) std::fill(known.begin(), known.end(), std::uint8_t{1});
        return;
    }
    readRootBackground(patch, known, area);
}

void ExclusionCompositor::fillUnknown(std::vector<std::uint32_t>& patch, const std::vector<std::uint8_t>& known,
                                      const Area& area, const std::uint8_t* image, std::size_t stride,
                                      const Area& grab, const std::vector<Area>& own) {
    if (std::find(known.begin(), known.end(), std::uint8_t{0}) == known.end()) return;
    const bool remembered = memoryArea_ == grab && !memory_.empty();
    const auto underOwn = [&own](int x, int y) {
        return std::any_of(own.begin(), own.end(), [x, y](const Area& a) {
            return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
        });
    };
    // What was never seen takes the mean colour of the ring around the area.
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t ringCount = 0;
    const Area ring = intersect({area.x - kRing, area.y - kRing, area.width + 2 * kRing, area.height + 2 * kRing}, grab);
    for (int y = ring.y; y < ring.y + ring.height; ++y) {
        for (int x = ring.x; x < ring.x + ring.width; ++x) {
            const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            if (inside || underOwn(x, y)) continue;
            std::uint32_t pixel;
            std::memcpy(&pixel, image + static_cast<std::size_t>(y - grab.y) * stride + static_cast<std::size_t>(x - grab.x) * 4, 4);
            for (int channel = 0; channel < 3; ++channel) sums[channel] += (pixel >> (8 * channel)) & 0xFF;
            ++ringCount;
        }
    }
    std::uint32_t around = 0xFF000000u;
    if (ringCount > 0)
        for (int channel = 0; channel < 3; ++channel)
            around |= static_cast<std::uint32_t>((sums[channel] + ringCount / 2) / ringCount) << (8 * channel);
    for (int row = 0; row < area.height; ++row) {
        for (int col = 0; col < area.width; ++col) {
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(area.width) + static_cast<std::size_t>(col);
            if (known[at]) continue;
            if (remembered) {
                const std::size_t where = static_cast<std::size_t>(area.y - grab.y + row) * static_cast<std::size_t>(grab.width) +
                                          static_cast<std::size_t>(area.x - grab.x + col);
                if (seen_[where]) {
                    patch[at] = memory_[where];
                    continue;
                }
            }
            patch[at] = around;
        }
    }
}

void ExclusionCompositor::remember(const std::uint8_t* image, std::size_t stride, const Area& grab,
                                   const std::vector<Area>& own) {
    if (!(memoryArea_ == grab)) {
        memoryArea_ = grab;
        const std::size_t size = static_cast<std::size_t>(grab.width) * static_cast<std::size_t>(grab.height);
        memory_.assign(size, 0);
        seen_.assign(size, 0);
    }
    std::vector<std::pair<int, int>> spans;  // [from, to) of our windows on a row
    for (int row = 0; row < grab.height; ++row) {
        const int y = grab.y + row;
        spans.clear();
        for (const Area& a : own)
            if (y >= a.y && y < a.y + a.height) spans.emplace_back(a.x - grab.x, a.x + a.width - grab.x);
        std::sort(spans.begin(), spans.end());
        const auto* from = reinterpret_cast<const std::uint32_t*>(image + static_cast<std::size_t>(row) * stride);
        std::uint32_t* to = memory_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grab.width);
        std::uint8_t* seen = seen_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(grab.width);
        int col = 0;
        const auto keep = [&](int end) {
            end = std::min(end, grab.width);
            if (end <= col) return;
            std::memcpy(to + col, from + col, static_cast<std::size_t>(end - col) * 4);
            std::memset(seen + col, 1, static_cast<std::size_t>(end - col));
        };
        for (const auto& [start, end] : spans) {
            keep(start);
            col = std::max(col, std::max(0, end));
        }
        keep(grab.width);
    }
}

void ExclusionCompositor::apply(std::uint8_t* image, std::size_t stride, int x, int y, int width,
                                int height) {
    if (!active_) return;
    if (dirty_) refresh();
    const Area grab{x, y, width, height};
    std::vector<Area> own;
    for (const TopLevel& top : stack_) {
        if (!top.excluded) continue;
        const Area area = intersect({top.x, top.y, top.width, top.height}, grab);
        if (!area.empty()) own.push_back(area);
    }
    // Without a wallpaper or a root background to read, what the frames showed is kept for later.
    const bool keepMemory = background_ == XCB_NONE && !readerTrusted_;
    auto* c = connection_.get();
    std::size_t index = 0;
    std::vector<std::vector<std::uint32_t>> patches(own.size());
    for (const TopLevel& top : stack_) {
        if (!top.excluded) continue;
        const Area area = intersect({top.x, top.y, top.width, top.height}, grab);
        if (area.empty()) continue;
        std::vector<std::uint32_t>& patch = patches[index++];
        patch.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
        std::vector<std::uint8_t> known(patch.size());
        paintBackground(patch, known, area);
        fillUnknown(patch, known, area, image, stride, grab, own);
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
    }
    // Written back once every patch is made, so each fill reads the frame as captured.
    for (std::size_t i = 0; i < own.size(); ++i) {
        const Area& area = own[i];
        for (int row = 0; row < area.height; ++row) {
            std::memcpy(image + static_cast<std::size_t>(area.y - y + row) * stride +
                            static_cast<std::size_t>(area.x - x) * 4,
                        patches[i].data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(area.width),
                        static_cast<std::size_t>(area.width) * 4);
        }
    }
    if (keepMemory) remember(image, stride, grab, own);
}

}  // namespace zelvo::x11
