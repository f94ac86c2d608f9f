#include "platform/capture/ScreenStreamX11.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/OpaqueRows.h"
#include "platform/capture/X11Connection.h"
#include "platform/capture/X11ExclusionCompositor.h"
#include "platform/capture/X11ScreenContent.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/FramePool.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <xcb/composite.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace zelvo::x11 {

namespace {

struct SwsDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

constexpr int kMaxPendingFrames = 2;
// Enough for every frame a writer may hold at once (queue, gate, encoder queue), so a recording
// reuses its buffers instead of faulting in fresh zeroed pages for each frame.
constexpr std::size_t kPooledFrames = 24;
constexpr std::uint8_t kBadWindow = 3;
constexpr std::uint8_t kBadDrawable = 9;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// True when pixels of the root visual lie in memory as B, G, R, X (or A).
bool rootIsBgrx(const Connection& connection) {
    const xcb_screen_t& screen = connection.screen();
    if (connection.bitsPerPixel(screen.root_depth) != 32) return false;
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual) {
                return visuals.data->red_mask == 0xFF0000 && visuals.data->green_mask == 0xFF00 &&
                       visuals.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

// Source-over of the premultiplied cursor image onto the grabbed pixels.
void drawCursor(const xcb_xfixes_get_cursor_image_reply_t& cursor, std::uint8_t* image, std::size_t stride,
                int width, int height, int originX, int originY) {
    const std::uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(&cursor);
    const int left = cursor.x - cursor.xhot - originX;
    const int top = cursor.y - cursor.yhot - originY;
    for (int row = 0; row < cursor.height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= height) continue;
        auto* line = reinterpret_cast<std::uint32_t*>(image + static_cast<std::size_t>(y) * stride);
        for (int col = 0; col < cursor.width; ++col) {
            const int x = left + col;
            if (x < 0 || x >= width) continue;
            const std::uint32_t src = pixels[row * cursor.width + col];
            const std::uint32_t alpha = src >> 24;
            if (alpha == 0) continue;
            std::uint32_t dst = line[x];
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t s = (src >> shift) & 0xFF;
                const std::uint32_t d = (dst >> shift) & 0xFF;
                out |= std::min<std::uint32_t>(255, s + (d * (255 - alpha) + 127) / 255) << shift;
            }
            line[x] = out;
        }
    }
}

}  // namespace

// Owns the connection and everything a grab needs; runs on the grab thread after construction.
class StreamGrabber {
public:
    struct Result {
        PixelBufferRef image;          // null: nothing to deliver for this slot
        std::optional<Error> failure;  // set: the stream ends
    };

    StreamGrabber(const std::string& displayName, const ScreenContentFilter& filter,
                  const ScreenStreamConfiguration& configuration)
        : connection_(displayName), filter_(filter), configuration_(configuration) {
        if (!rootIsBgrx(connection_)) throw captureError(CaptureErrorCode::UnsupportedPixelFormat);
        if (filter.kind == ScreenContentFilter::Kind::Display) {
            const auto display = findDisplay(connection_, filter.displayID);
            if (!display) throw captureError(CaptureErrorCode::DisplayNotFound);
            displayArea_ = {static_cast<int>(std::lround(display->frame.x() * display->scale)),
                            static_cast<int>(std::lround(display->frame.y() * display->scale)),
                            display->pixelWidth, display->pixelHeight};
            area_ = displayArea_;
            if (configuration.sourceRect) {
                const Rect r = configuration.sourceRect->standardized();
                const int x0 = std::max(0, static_cast<int>(std::lround(r.x() * display->scale)));
                const int y0 = std::max(0, static_cast<int>(std::lround(r.y() * display->scale)));
                const int x1 =
                    std::min(display->pixelWidth, static_cast<int>(std::lround(r.maxX() * display->scale)));
                const int y1 =
                    std::min(display->pixelHeight, static_cast<int>(std::lround(r.maxY() * display->scale)));
                if (x1 - x0 < 1 || y1 - y0 < 1) {
                    throw captureError(CaptureErrorCode::InvalidConfiguration,
                                       "the region lies outside the display");
                }
                area_ = {displayArea_.x + x0, displayArea_.y + y0, x1 - x0, y1 - y0};
            }
            outWidth_ = configuration.width > 0 ? configuration.width : area_.width;
            outHeight_ = configuration.height > 0 ? configuration.height : area_.height;
            exclusion_ = std::make_unique<ExclusionCompositor>(connection_, filter.excludedProcessIDs);
        } else {
            auto* c = connection_.get();
            xcb_generic_error_t* rawError = nullptr;
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, filter.windowID), &rawError));
            Reply<xcb_generic_error_t> error(rawError);
            if (!geometry) throw captureError(CaptureErrorCode::WindowNotFound);
            outWidth_ = configuration.width > 0 ? configuration.width : geometry->width;
            outHeight_ = configuration.height > 0 ? configuration.height : geometry->height;
            if (connection_.hasComposite()) {
                xcb_composite_redirect_window(c, filter.windowID, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
                redirected_ = true;
            }
        }
        if (outWidth_ < 1 || outHeight_ < 1 || outWidth_ > 16384 || outHeight_ > 16384) {
            throw captureError(CaptureErrorCode::InvalidConfiguration, "output size");
        }
        pool_.emplace(outWidth_, outHeight_, kPooledFrames);
        if (connection_.hasShm()) {
            const std::size_t bytes =
                filter.kind == ScreenContentFilter::Kind::Display
                    ? static_cast<std::size_t>(area_.width) * static_cast<std::size_t>(area_.height) * 4
                    : static_cast<std::size_t>(outWidth_) * static_cast<std::size_t>(outHeight_) * 4;
            shm_ = std::make_unique<ShmSegment>(connection_.get(), bytes);
        }
        xcb_flush(connection_.get());
    }

    ~StreamGrabber() {
        if (redirected_) {
            xcb_composite_unredirect_window(connection_.get(), filter_.windowID,
                                            XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            xcb_flush(connection_.get());
        }
    }

    Result grab() {
        drainEvents();
        if (connection_.hasError())
            return {nullptr, captureError(CaptureErrorCode::DisplayUnavailable, "connection lost")};
        return filter_.kind == ScreenContentFilter::Kind::Display ? grabDisplay() : grabWindow();
    }

private:
    void drainEvents() {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_.get())) {
            Reply<xcb_generic_event_t> event(raw);
            if (exclusion_) exclusion_->noteEvent(*event);
        }
    }

    // Reads pixels of a drawable; the returned bytes stay valid until the next read.
    std::uint8_t* read(xcb_drawable_t drawable, int x, int y, int width, int height, std::size_t& stride,
                       std::uint8_t* errorCode) {
        auto* c = connection_.get();
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        xcb_generic_error_t* rawError = nullptr;
        stride = static_cast<std::size_t>(width) * 4;
        if (shm_) {
            if (shm_->size() < bytes) shm_ = std::make_unique<ShmSegment>(c, bytes);
            auto cookie =
                xcb_shm_get_image(c, drawable, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, shm_->id(), 0);
            Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, cookie, &rawError));
            Reply<xcb_generic_error_t> error(rawError);
            if (error && errorCode) *errorCode = error->error_code;
            return reply ? shm_->data() : nullptr;
        }
        auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(x),
                                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                                    static_cast<std::uint16_t>(height), ~0u);
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, &rawError));
        Reply<xcb_generic_error_t> error(rawError);
        if (error && errorCode) *errorCode = error->error_code;
        if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < bytes)
            return nullptr;
        fallback_.assign(xcb_get_image_data(reply.get()), xcb_get_image_data(reply.get()) + bytes);
        return fallback_.data();
    }

    void overlayCursor(std::uint8_t* image, std::size_t stride, int width, int height, int originX,
                       int originY) {
        if (!configuration_.showsCursor || !connection_.hasXFixes()) return;
        auto* c = connection_.get();
        Reply<xcb_xfixes_get_cursor_image_reply_t> cursor(
            xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
        if (cursor) drawCursor(*cursor, image, stride, width, height, originX, originY);
    }

    Result grabDisplay() {
        std::size_t stride = 0;
        std::uint8_t* pixels =
            read(connection_.root(), area_.x, area_.y, area_.width, area_.height, stride, nullptr);
        if (!pixels) {
            if (!findDisplay(connection_, filter_.displayID))
                return {nullptr, captureError(CaptureErrorCode::DisplayNotFound)};
            return {};
        }
        if (exclusion_) exclusion_->apply(pixels, stride, area_.x, area_.y, area_.width, area_.height);
        overlayCursor(pixels, stride, area_.width, area_.height, area_.x, area_.y);
        return {render(pixels, stride, area_.width, area_.height, true), std::nullopt};
    }

    Result grabWindow() {
        auto* c = connection_.get();
        const xcb_window_t window = filter_.windowID;
        xcb_generic_error_t* rawError = nullptr;
        auto geometryCookie = xcb_get_geometry(c, window);
        auto attributesCookie = xcb_get_window_attributes(c, window);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &rawError));
        Reply<xcb_generic_error_t> error(rawError);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
        if (!geometry || !attributes) {
            if (error && (error->error_code == kBadWindow || error->error_code == kBadDrawable)) {
                return {nullptr, captureError(CaptureErrorCode::WindowNotFound)};
            }
            return {};
        }
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return {};
        const int width = geometry->width;
        const int height = geometry->height;
        std::size_t stride = 0;
        std::uint8_t* pixels = nullptr;
        if (redirected_) {
            NamedPixmap pixmap(c, window);
            if (!pixmap.isValid()) return {};
            pixels = read(pixmap.id(), geometry->border_width, geometry->border_width, width, height, stride,
                          nullptr);
        } else {
            pixels = read(window, 0, 0, width, height, stride, nullptr);
        }
        if (!pixels) return {};
        if (configuration_.showsCursor) {
            Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, window, connection_.root(), 0, 0), nullptr));
            if (origin) overlayCursor(pixels, stride, width, height, origin->dst_x, origin->dst_y);
        }
        return {render(pixels, stride, width, height, geometry->depth != 32), std::nullopt};
    }

    PixelBufferRef render(std::uint8_t* pixels, std::size_t stride, int width, int height, bool opaque) {
        std::shared_ptr<PixelBuffer> out = pool_->acquire(FramePool::Fill::Any);
        if (width == outWidth_ && height == outHeight_) {
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* from = pixels + static_cast<std::size_t>(y) * stride;
                if (opaque) {
                    copyOpaque(from, out->row(y), width);
                } else {
                    std::memcpy(out->row(y), from, static_cast<std::size_t>(width) * 4);
                }
            }
            return out;
        }
        if (opaque) {
            for (int y = 0; y < height; ++y) {
                std::uint8_t* line = pixels + static_cast<std::size_t>(y) * stride;
                copyOpaque(line, line, width);
            }
        }
        const OutputArea area = fitInside(width, height, outWidth_, outHeight_, configuration_.scalesToFit);
        const int targetWidth = area.width;
        const int targetHeight = area.height;
        const int left = area.left;
        const int top = area.top;
        if (targetWidth != outWidth_ || targetHeight != outHeight_) out->fill(0xFF000000u);
        sws_.reset(sws_getCachedContext(sws_.release(), width, height, AV_PIX_FMT_BGRA, targetWidth,
                                        targetHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr));
        if (!sws_) return nullptr;
        const std::uint8_t* sourcePlanes[1] = {pixels};
        const int sourceStrides[1] = {static_cast<int>(stride)};
        std::uint8_t* targetPlanes[1] = {out->row(top) + static_cast<std::size_t>(left) * 4};
        const int targetStrides[1] = {static_cast<int>(out->bytesPerRow())};
        sws_scale(sws_.get(), sourcePlanes, sourceStrides, 0, height, targetPlanes, targetStrides);
        return out;
    }

    Connection connection_;
    ScreenContentFilter filter_;
    ScreenStreamConfiguration configuration_;
    Area displayArea_;
    Area area_;
    int outWidth_ = 0;
    int outHeight_ = 0;
    bool redirected_ = false;
    std::unique_ptr<ShmSegment> shm_;
    std::unique_ptr<ExclusionCompositor> exclusion_;
    std::vector<std::uint8_t> fallback_;
    std::optional<FramePool> pool_;  // of the output size
    SwsPtr sws_;
};

ScreenStreamX11::ScreenStreamX11(const std::string& displayName, const ScreenContentFilter& filter,
                                 const ScreenStreamConfiguration& configuration,
                                 std::shared_ptr<SerialQueue> queue, ScreenStreamCallbacks callbacks)
    : grabber_(std::make_unique<StreamGrabber>(displayName, filter, configuration)),
      delivery_(std::move(queue), std::move(callbacks.onFrame), std::move(callbacks.onStop)) {
    ticker_ = std::make_unique<FrameTicker>(configuration.minimumFrameInterval, [this] { return tick(); });
}

ScreenStreamX11::~ScreenStreamX11() { stop(); }

void ScreenStreamX11::stop() {
    ticker_->stop();
    delivery_.close();
}

bool ScreenStreamX11::tick() {
    if (delivery_.pending() >= kMaxPendingFrames) {
        dropped_.fetch_add(1);
        return true;
    }
    const MediaTime stamp = hostTime();
    StreamGrabber::Result result = grabber_->grab();
    if (result.failure) {
        log("[ScreenCapture] stream ended: ", result.failure->description());
        delivery_.fail(*result.failure);
        return false;
    }
    if (result.image) delivery_.post({result.image, stamp, FrameStatus::Complete});
    return true;
}

}  // namespace zelvo::x11
