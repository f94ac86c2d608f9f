#include "platform/capture/ScreenCaptureX11.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/ScreenStreamX11.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ScreenContent.h"

#include <xcb/composite.h>

#include <cstring>

namespace zelvo {

namespace {

class ScreenCaptureX11 final : public ScreenCapture {
public:
    explicit ScreenCaptureX11(std::string displayName) : displayName_(std::move(displayName)) {}

    CapturePermission accessStatus() override {
        try {
            const x11::Connection& c = connection();
            return x11::readDisplays(c, x11::readScale(c)).empty() ? CapturePermission::Denied
                                                                   : CapturePermission::Authorized;
        } catch (const Error&) {
            return CapturePermission::Denied;
        }
    }

    ShareableContent shareableContent() override {
        const x11::Connection& c = connection();
        const double scale = x11::readScale(c);
        ShareableContent content{x11::readDisplays(c, scale), x11::readWindows(c, scale)};
        if (c.hasError()) {
            connection_.reset();
            throw captureError(CaptureErrorCode::DisplayUnavailable, "connection lost");
        }
        return content;
    }

    PixelBufferRef windowImage(std::uint32_t windowID) override {
        try {
            return readWindowImage(connection(), windowID);
        } catch (const Error&) {
            return nullptr;
        }
    }

    std::optional<double> mainScreenScale() override {
        try {
            return x11::readScale(connection());
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    std::unique_ptr<ScreenStream> startStream(const ScreenContentFilter& filter,
                                              const ScreenStreamConfiguration& configuration,
                                              std::shared_ptr<SerialQueue> queue,
                                              ScreenStreamCallbacks callbacks) override {
        if (!queue) throw captureError(CaptureErrorCode::InvalidConfiguration, "no queue");
        return std::make_unique<x11::ScreenStreamX11>(displayName_, filter, configuration, std::move(queue),
                                                      std::move(callbacks));
    }

private:
    const x11::Connection& connection() {
        if (connection_ && connection_->hasError()) connection_.reset();
        if (!connection_) connection_ = std::make_unique<x11::Connection>(displayName_);
        return *connection_;
    }

    static PixelBufferRef readWindowImage(const x11::Connection& connection, std::uint32_t windowID) {
        auto* c = connection.get();
        x11::Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, windowID), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0 ||
            connection.bitsPerPixel(geometry->depth) != 32) {
            return nullptr;
        }
        std::optional<x11::NamedPixmap> pixmap;
        xcb_drawable_t drawable = windowID;
        int offset = 0;
        if (connection.hasComposite()) {
            xcb_composite_redirect_window(c, windowID, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            pixmap.emplace(c, windowID);
            if (pixmap->isValid()) {
                drawable = pixmap->id();
                offset = geometry->border_width;
            }
        }
        auto cookie =
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(offset),
                          static_cast<std::int16_t>(offset), geometry->width, geometry->height, ~0u);
        x11::Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, nullptr));
        pixmap.reset();
        if (connection.hasComposite()) {
            xcb_composite_unredirect_window(c, windowID, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            xcb_flush(c);
        }
        const int width = geometry->width;
        const int height = geometry->height;
        if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return nullptr;
        auto buffer = PixelBuffer::create(width, height);
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        const bool opaque = geometry->depth != 32;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(buffer->row(y));
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p =
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
                row[x] = opaque ? (p | 0xFF000000u) : p;
            }
        }
        return buffer;
    }

    std::string displayName_;
    std::unique_ptr<x11::Connection> connection_;
};

}  // namespace

std::unique_ptr<ScreenCapture> makeScreenCaptureX11(std::string displayName) {
    return std::make_unique<ScreenCaptureX11>(std::move(displayName));
}

}  // namespace zelvo
