// The X11 surface: the layer's changed rectangles go into a shared-memory segment and are put onto
// the panel's window through a connection of the surface's own, so that neither the toolkit's
// connection nor its lifetime is touched from the worker.
#include "overlays/LayerSurface.h"

#include "platform/capture/X11Connection.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstring>
#include <optional>

namespace zelvo::overlays {
namespace {

// The 32-bit true-colour visual whose pixels are laid out as a premultiplied ARGB32 image's.
bool isArgb32(const xcb_screen_t& screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == id)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                       v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    }
    return false;
}

class LayerSurfaceX11 final : public LayerSurface {
public:
    // Throws an Error when the window cannot be drawn on this way.
    explicit LayerSurfaceX11(xcb_window_t window) : connection_(""), window_(window) {
        xcb_connection_t* c = connection_.get();
        if (!connection_.hasShm()) throw Error("Zelvo.Overlays", 1, "no shared memory");
        const xcb_setup_t* setup = xcb_get_setup(c);
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || std::endian::native != std::endian::little ||
            connection_.bitsPerPixel(32) != 32)
            throw Error("Zelvo.Overlays", 2, "pixels laid out otherwise");
        const auto geometryCookie = xcb_get_geometry(c, window_);
        const auto attributesCookie = xcb_get_window_attributes(c, window_);
        x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
        x11::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        if (!geometry || !attributes || geometry->depth != 32 || !isArgb32(connection_.screen(), attributes->visual))
            throw Error("Zelvo.Overlays", 3, "not a 32-bit true-colour window");
        width_ = geometry->width;
        height_ = geometry->height;
        segment_.emplace(c, std::size_t(width_) * height_ * 4);
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window_, 0, nullptr);
    }

    ~LayerSurfaceX11() override {
        if (gc_) xcb_free_gc(connection_.get(), gc_);
        segment_.reset();
    }

    bool present(const QImage& layer, const QRegion& changed) override {
        xcb_connection_t* c = connection_.get();
        if (connection_.hasError() || layer.width() != width_ || layer.height() != height_ ||
            layer.format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        const QRect whole(0, 0, width_, height_);
        const qsizetype stride = qsizetype(width_) * 4;
        std::uint8_t* shared = segment_->data();
        bool any = false;
        for (const QRect& part : changed) {
            const QRect r = part.intersected(whole);
            if (r.isEmpty()) continue;
            // The previous put was taken before the last present returned: the segment is ours.
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(shared + y * stride + r.left() * 4, layer.constScanLine(y) + r.left() * 4,
                            std::size_t(r.width()) * 4);
            xcb_shm_put_image(c, window_, gc_, std::uint16_t(width_), std::uint16_t(height_), std::uint16_t(r.x()),
                              std::uint16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height()),
                              std::int16_t(r.x()), std::int16_t(r.y()), 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                              segment_->id(), 0);
            any = true;
        }
        if (!any) return true;
        // Once the server answers, it has read the segment; an error of a put is queued before the answer.
        x11::Reply<xcb_get_input_focus_reply_t> answer(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        bool ok = answer != nullptr;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if (event->response_type == 0) ok = false;  // the window went
            std::free(event);
        }
        return ok;
    }

private:
    x11::Connection connection_;
    xcb_window_t window_;
    int width_ = 0, height_ = 0;
    std::optional<x11::ShmSegment> segment_;
    xcb_gcontext_t gc_ = 0;
};

xcb_connection_t* toolkitConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

std::unique_ptr<LayerSurface> makeLayerSurface(QWidget& panel) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !toolkitConnection()) return nullptr;
    const auto window = xcb_window_t(panel.winId());
    // The toolkit's requests that made the window reach the server before ours ask for it.
    waitForToolkitDrawing();
    try {
        return std::make_unique<LayerSurfaceX11>(window);
    } catch (const std::exception& e) {
        log("[Overlays] The drawing panel paints through the toolkit: ", e.what());
        return nullptr;
    }
}

void waitForToolkitDrawing() {
    if (xcb_connection_t* c = toolkitConnection())
        x11::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace zelvo::overlays
