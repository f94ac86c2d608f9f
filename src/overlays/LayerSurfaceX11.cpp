// The X11 surface: the layer's changed rectangles go into a shared-memory segment and are put onto
// the panel's window through a connection of the surface's own, so that neither the toolkit's
// connection nor its lifetime is touched from the worker.
#include "overlays/LayerSurface.h"

#include "platform/capture/X11Connection.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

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

// The size of a window whose pixels the server stores as a premultiplied ARGB32 image's, or none
// for any other window.
std::optional<QSize> argb32WindowSize(xcb_connection_t* c, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || std::endian::native != std::endian::little)
        return std::nullopt;
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    x11::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    if (!geometry || !attributes || geometry->depth != 32) return std::nullopt;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens))
        if (screens.data->root == geometry->root && isArgb32(*screens.data, attributes->visual))
            return QSize(geometry->width, geometry->height);
    return std::nullopt;
}

class LayerSurfaceX11 final : public LayerSurface {
public:
    // Throws an Error when the window cannot be drawn on this way.
    explicit LayerSurfaceX11(xcb_window_t window) : connection_(""), window_(window) {
        xcb_connection_t* c = connection_.get();
        if (!connection_.hasShm()) throw Error("Zelvo.Overlays", 1, "no shared memory");
        if (connection_.bitsPerPixel(32) != 32) throw Error("Zelvo.Overlays", 2, "pixels laid out otherwise");
        const std::optional<QSize> size = argb32WindowSize(c, window_);
        if (!size) throw Error("Zelvo.Overlays", 3, "not a 32-bit true-colour window");
        width_ = size->width();
        height_ = size->height();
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

// An expose makes the toolkit put its picture of the panel as it last painted it, which misses
// what the window system drew since: the panel is painted anew instead, before the expose is handled.
class PaintAgainOnExpose final : public QObject {
public:
    explicit PaintAgainOnExpose(QWidget& panel) : QObject(&panel), panel_(&panel) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) panel_->update();
        return false;
    }

private:
    QWidget* panel_;
};

void paintAgainOnExpose(QWidget& panel) {
    if (QWindow* window = panel.windowHandle()) window->installEventFilter(new PaintAgainOnExpose(panel));
}

xcb_connection_t* toolkitConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

class PanelFillX11 final : public PanelFill {
public:
    PanelFillX11(xcb_connection_t* c, xcb_window_t window) : connection_(c), window_(window), gc_(xcb_generate_id(c)) {
        xcb_create_gc(c, gc_, window_, 0, nullptr);
    }
    ~PanelFillX11() override { xcb_free_gc(connection_, gc_); }

    void fill(const QRegion& pixels, QRgb premultiplied) override {
        if (pixels.isEmpty()) return;
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(std::size_t(pixels.rectCount()));
        for (const QRect& r : pixels)
            rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
        const std::uint32_t colour = premultiplied;
        xcb_change_gc(connection_, gc_, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(connection_, window_, gc_, std::uint32_t(rects.size()), rects.data());
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;  // the toolkit's
    xcb_window_t window_;
    xcb_gcontext_t gc_;
};

}  // namespace

std::unique_ptr<LayerSurface> makeLayerSurface(QWidget& panel) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !toolkitConnection()) return nullptr;
    const auto window = xcb_window_t(panel.winId());
    // The toolkit's requests that made the window reach the server before ours ask for it.
    waitForToolkitDrawing();
    try {
        auto surface = std::make_unique<LayerSurfaceX11>(window);
        paintAgainOnExpose(panel);
        return surface;
    } catch (const std::exception& e) {
        log("[Overlays] The drawing panel paints through the toolkit: ", e.what());
        return nullptr;
    }
}

std::unique_ptr<PanelFill> makePanelFill(QWidget& panel) {
    xcb_connection_t* c = toolkitConnection();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !c) return nullptr;
    const auto window = xcb_window_t(panel.winId());
    if (!argb32WindowSize(c, window)) {
        log("[Overlays] The window picker paints through the toolkit: not a 32-bit true-colour window");
        return nullptr;
    }
    paintAgainOnExpose(panel);
    return std::make_unique<PanelFillX11>(c, window);
}

void waitForToolkitDrawing() {
    if (xcb_connection_t* c = toolkitConnection())
        x11::Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace zelvo::overlays
