#include "platform/capture/PipeWireStream.h"

#include "platform/capture/CaptureError.h"
#include "platform/capture/OpaqueRows.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/FramePool.h"

extern "C" {
#include <libswscale/swscale.h>
}
#include <libyuv/scale_argb.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo::wayland {

namespace {

constexpr int kMaxPendingFrames = 2;
constexpr std::size_t kPooledFrames = 24;
constexpr int kCursorBitmapSide = 64;

struct SwsDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// The 32-bit layouts we take and what swscale calls them (X: padding, read as opaque).
struct Layout {
    spa_video_format spa;
    AVPixelFormat av;
    bool bgrx;  // copied row by row without swscale when no scaling is needed
};
constexpr Layout kLayouts[] = {
    {SPA_VIDEO_FORMAT_BGRx, AV_PIX_FMT_BGR0, true}, {SPA_VIDEO_FORMAT_BGRA, AV_PIX_FMT_BGR0, true},
    {SPA_VIDEO_FORMAT_RGBx, AV_PIX_FMT_RGB0, false}, {SPA_VIDEO_FORMAT_RGBA, AV_PIX_FMT_RGB0, false},
    {SPA_VIDEO_FORMAT_xRGB, AV_PIX_FMT_0RGB, false}, {SPA_VIDEO_FORMAT_ARGB, AV_PIX_FMT_0RGB, false},
    {SPA_VIDEO_FORMAT_xBGR, AV_PIX_FMT_0BGR, false}, {SPA_VIDEO_FORMAT_ABGR, AV_PIX_FMT_0BGR, false},
};

const Layout* layoutOf(std::uint32_t format) {
    for (const auto& layout : kLayouts)
        if (layout.spa == format) return &layout;
    return nullptr;
}

void initPipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

constexpr std::size_t cursorMetaSize(int side) {
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + static_cast<std::size_t>(side) * side * 4;
}

}  // namespace

// Everything that lives on PipeWire's loop thread.
class PipeWireStream::Reader {
public:
    Reader(PipeWireStream& owner, PipeWireSource source, const ScreenStreamConfiguration& configuration,
           std::shared_ptr<ScreenCursorFeed> cursor)
        : owner_(owner), source_(std::move(source)), configuration_(configuration), cursor_(std::move(cursor)) {
        initPipeWire();
        double interval = configuration.minimumFrameInterval.isNumeric()
                              ? configuration.minimumFrameInterval.seconds()
                              : 0;
        if (!(interval > 0)) interval = 1.0 / 60;
        // A frame that comes a little early is still taken: the compositor's clock is not ours.
        minimumSpacing_ = interval * 0.75;

        loop_ = pw_thread_loop_new("zelvo-pipewire", nullptr);
        if (!loop_) throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no PipeWire loop");
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        if (!context_ || pw_thread_loop_start(loop_) < 0) {
            destroy();
            throw captureError(CaptureErrorCode::ScreenCastUnavailable, "PipeWire cannot start");
        }
        pw_thread_loop_lock(loop_);
        if (source_.remoteFd >= 0) {
            core_ = pw_context_connect_fd(context_, source_.remoteFd, nullptr, 0);
            source_.remoteFd = -1;  // the core owns it now, also on failure
        } else {
            pw_properties* props =
                source_.remoteName.empty() ? nullptr
                                           : pw_properties_new(PW_KEY_REMOTE_NAME, source_.remoteName.c_str(), nullptr);
            core_ = pw_context_connect(context_, props, 0);
        }
        if (!core_) {
            pw_thread_loop_unlock(loop_);
            destroy();
            throw captureError(CaptureErrorCode::ScreenCastUnavailable, "PipeWire cannot be reached");
        }
        static const pw_core_events coreEvents = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
                if (id == PW_ID_CORE) static_cast<Reader*>(data)->fail(std::string("PipeWire: ") + message + " (" +
                                                                       spa_strerror(res) + ")");
            };
            return e;
        }();
        pw_core_add_listener(core_, &coreListener_, &coreEvents, this);

        stream_ = pw_stream_new(core_, "zelvo-screen",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        static const pw_stream_events streamEvents = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
                static_cast<Reader*>(data)->stateChanged(state, error);
            };
            e.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
                static_cast<Reader*>(data)->paramChanged(id, param);
            };
            e.process = [](void* data) { static_cast<Reader*>(data)->process(); };
            return e;
        }();
        if (!stream_) {
            pw_thread_loop_unlock(loop_);
            destroy();
            throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no PipeWire stream");
        }
        pw_stream_add_listener(stream_, &streamListener_, &streamEvents, this);

        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
        const spa_rectangle minSize = SPA_RECTANGLE(1, 1);
        const spa_rectangle maxSize = SPA_RECTANGLE(16384, 16384);
        const spa_fraction defaultRate = SPA_FRACTION(60, 1);
        const spa_fraction minRate = SPA_FRACTION(0, 1);
        const spa_fraction maxRate = SPA_FRACTION(1000, 1);
        const spa_pod* params[1];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                                   SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
        const int connected = pw_stream_connect(
            stream_, PW_DIRECTION_INPUT, source_.nodeID,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        pw_thread_loop_unlock(loop_);
        if (connected < 0) {
            destroy();
            throw captureError(CaptureErrorCode::DisplayNotFound, "the screen stream cannot be connected");
        }
    }

    ~Reader() { destroy(); }

    // After it returns, no PipeWire callback runs any more.
    void destroy() {
        if (loop_) pw_thread_loop_stop(loop_);
        failed_ = true;  // the loop has stopped: a stop of ours is no failure to report
        if (stream_) {
            pw_stream_destroy(stream_);
            stream_ = nullptr;
        }
        if (core_) {
            pw_core_disconnect(core_);
            core_ = nullptr;
        }
        if (context_) {
            pw_context_destroy(context_);
            context_ = nullptr;
        }
        if (loop_) {
            pw_thread_loop_destroy(loop_);
            loop_ = nullptr;
        }
        if (source_.remoteFd >= 0) {
            ::close(source_.remoteFd);
            source_.remoteFd = -1;
        }
    }

private:
    void fail(const std::string& why) {
        if (failed_) return;
        failed_ = true;
        log("[ScreenCapture] screen stream ended: ", why);
        owner_.delivery_.fail(captureError(CaptureErrorCode::DisplayNotFound, why));
    }

    void stateChanged(pw_stream_state state, const char* error) {
        if (state == PW_STREAM_STATE_STREAMING) streamed_ = true;
        if (state == PW_STREAM_STATE_ERROR) fail(error ? error : "the screen stream failed");
        // The portal removed the node (the user ended the sharing, the output went away).
        if (state == PW_STREAM_STATE_UNCONNECTED && streamed_) fail("the screen stream was closed");
    }

    void paramChanged(std::uint32_t id, const spa_pod* param) {
        if (!param || id != SPA_PARAM_Format) return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0) return;
        layout_ = layoutOf(info.format);
        width_ = static_cast<int>(info.size.width);
        height_ = static_cast<int>(info.size.height);
        if (!layout_) {
            fail("the screen stream's pixel format cannot be read");
            return;
        }
        prepareOutput();

        std::uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[4];
        // Memory the CPU reads: shared memory, or plain pointers; DMA-BUF is not asked for.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(static_cast<int>(cursorMetaSize(kCursorBitmapSide)),
                                     static_cast<int>(cursorMetaSize(1)), static_cast<int>(cursorMetaSize(256)))));
        params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
        pw_stream_update_params(stream_, params, 4);
    }

    // The output size and the crop, once the stream's pixel size is known.
    void prepareOutput() {
        const Rect frame = source_.logicalFrame;
        scaleX_ = frame.size.width > 0 ? width_ / frame.size.width : 1;
        scaleY_ = frame.size.height > 0 ? height_ / frame.size.height : 1;
        crop_ = {0, 0, width_, height_};
        if (configuration_.sourceRect) {
            const Rect r = configuration_.sourceRect->standardized();
            const int x0 = std::clamp(static_cast<int>(std::lround(r.x() * scaleX_)), 0, width_);
            const int y0 = std::clamp(static_cast<int>(std::lround(r.y() * scaleY_)), 0, height_);
            const int x1 = std::clamp(static_cast<int>(std::lround(r.maxX() * scaleX_)), 0, width_);
            const int y1 = std::clamp(static_cast<int>(std::lround(r.maxY() * scaleY_)), 0, height_);
            if (x1 - x0 < 1 || y1 - y0 < 1) {
                fail("the region lies outside the display");
                return;
            }
            crop_ = {x0, y0, x1 - x0, y1 - y0};
        }
        outWidth_ = configuration_.width > 0 ? configuration_.width : crop_.width;
        outHeight_ = configuration_.height > 0 ? configuration_.height : crop_.height;
        if (!pool_ || pool_->width() != outWidth_ || pool_->height() != outHeight_)
            pool_.emplace(outWidth_, outHeight_, kPooledFrames);
    }

    void process() {
        pw_buffer* latest = nullptr;
        while (pw_buffer* next = pw_stream_dequeue_buffer(stream_)) {
            if (latest) {
                readCursor(*latest->buffer);  // an older buffer's pointer is still a sample
                pw_stream_queue_buffer(stream_, latest);
            }
            latest = next;
        }
        if (!latest) return;
        const MediaTime stamp = hostTime();
        readCursor(*latest->buffer);
        PixelBufferRef image = failed_ ? nullptr : readPicture(*latest->buffer);
        pw_stream_queue_buffer(stream_, latest);
        if (!image) return;
        const double seconds = stamp.seconds();
        if (lastDelivered_ && seconds - *lastDelivered_ < minimumSpacing_) return;
        if (owner_.delivery_.pending() >= kMaxPendingFrames) {
            owner_.dropped_.fetch_add(1);
            return;
        }
        lastDelivered_ = seconds;
        owner_.delivery_.post({std::move(image), stamp, FrameStatus::Complete});
    }

    void readCursor(const spa_buffer& buffer) {
        if (!cursor_) return;
        const auto* meta = static_cast<const spa_meta_cursor*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (!meta) return;
        const Rect frame = source_.logicalFrame;
        CursorPosition position;
        position.time = hostTime();
        position.visible = spa_meta_cursor_is_valid(meta);
        position.location = {frame.x() + meta->position.x / (scaleX_ > 0 ? scaleX_ : 1),
                             frame.y() + meta->position.y / (scaleY_ > 0 ? scaleY_ : 1)};
        if (position.visible) cursor_->update(position);
    }

    PixelBufferRef readPicture(const spa_buffer& buffer) {
        if (!layout_ || !pool_ || buffer.n_datas < 1) return nullptr;
        if (const auto* header = static_cast<const spa_meta_header*>(
                spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
            header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) {
            return nullptr;
        }
        const spa_data& data = buffer.datas[0];
        // A buffer without pixels carries only a pointer move.
        if (!data.chunk || data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) return nullptr;
        const std::uint8_t* base = static_cast<const std::uint8_t*>(data.data);
        void* mapped = nullptr;
        std::size_t mappedBytes = 0;
        if (!base && data.type == SPA_DATA_DmaBuf && data.fd >= 0) {
            // A DMA-BUF that is plain memory maps like a shared-memory file; any other is skipped.
            mappedBytes = data.maxsize + data.mapoffset;
            mapped = mmap(nullptr, mappedBytes, PROT_READ, MAP_SHARED, static_cast<int>(data.fd), 0);
            if (mapped == MAP_FAILED) {
                mapped = nullptr;
                if (!warnedDmaBuf_) log("[ScreenCapture] a DMA-BUF frame cannot be mapped; skipped");
                warnedDmaBuf_ = true;
                return nullptr;
            }
            base = static_cast<const std::uint8_t*>(mapped) + data.mapoffset;
        }
        if (!base) return nullptr;
        const int stride = data.chunk->stride > 0 ? data.chunk->stride : width_ * 4;
        const std::uint8_t* pixels = base + data.chunk->offset;
        int x = crop_.x, y = crop_.y, width = crop_.width, height = crop_.height;
        if (const auto* region = static_cast<const spa_meta_region*>(
                spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
            region && spa_meta_region_is_valid(region) && !configuration_.sourceRect) {
            x = std::clamp(region->region.position.x, 0, width_ - 1);
            y = std::clamp(region->region.position.y, 0, height_ - 1);
            width = std::clamp(static_cast<int>(region->region.size.width), 1, width_ - x);
            height = std::clamp(static_cast<int>(region->region.size.height), 1, height_ - y);
        }
        const std::size_t needed =
            static_cast<std::size_t>(y + height - 1) * static_cast<std::size_t>(stride) +
            static_cast<std::size_t>(x + width) * 4;
        PixelBufferRef out;
        if (data.chunk->offset <= data.maxsize && needed <= data.maxsize - data.chunk->offset) {
            out = render(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                             static_cast<std::size_t>(x) * 4,
                         stride, width, height);
        }
        if (mapped) munmap(mapped, mappedBytes);
        return out;
    }

    PixelBufferRef render(const std::uint8_t* pixels, int stride, int width, int height) {
        std::shared_ptr<PixelBuffer> out = pool_->acquire(FramePool::Fill::Any);
        if (width == outWidth_ && height == outHeight_ && layout_->bgrx) {
            for (int row = 0; row < height; ++row)
                copyOpaque(pixels + static_cast<std::size_t>(row) * stride, out->row(row), width);
            return out;
        }
        const OutputArea area = fitInside(width, height, outWidth_, outHeight_, configuration_.scalesToFit);
        const int targetWidth = area.width;
        const int targetHeight = area.height;
        const int left = area.left;
        const int top = area.top;
        if (targetWidth != outWidth_ || targetHeight != outHeight_) out->fill(0xFF000000u);
        std::uint8_t* targetPlanes[1] = {out->row(top) + static_cast<std::size_t>(left) * 4};
        const int targetStrides[1] = {static_cast<int>(out->bytesPerRow())};
        if (layout_->bgrx) {
            libyuv::ARGBScale(pixels, stride, width, height, targetPlanes[0], targetStrides[0], targetWidth,
                              targetHeight, libyuv::kFilterBilinear);
            for (int row = top; row < top + targetHeight; ++row) {
                std::uint8_t* line = out->row(row) + static_cast<std::size_t>(left) * 4;
                copyOpaque(line, line, targetWidth);
            }
            return out;
        }
        // swscale reads past the rows it is given; the mapped buffer has nothing behind it, so the
        // picture is scaled from a copy with room to spare.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        const std::size_t stagingStride = (rowBytes + 63) / 64 * 64;
        staging_.resize(stagingStride * static_cast<std::size_t>(height) + 4096);
        for (int row = 0; row < height; ++row)
            std::memcpy(staging_.data() + static_cast<std::size_t>(row) * stagingStride,
                        pixels + static_cast<std::size_t>(row) * stride, rowBytes);
        sws_.reset(sws_getCachedContext(sws_.release(), width, height, layout_->av, targetWidth, targetHeight,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws_) return nullptr;
        const std::uint8_t* sourcePlanes[1] = {staging_.data()};
        const int sourceStrides[1] = {static_cast<int>(stagingStride)};
        sws_scale(sws_.get(), sourcePlanes, sourceStrides, 0, height, targetPlanes, targetStrides);
        return out;
    }

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };

    PipeWireStream& owner_;
    PipeWireSource source_;
    ScreenStreamConfiguration configuration_;
    std::shared_ptr<ScreenCursorFeed> cursor_;
    double minimumSpacing_ = 0;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook coreListener_{};
    spa_hook streamListener_{};
    // Loop thread only, from here on.
    const Layout* layout_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    double scaleX_ = 1;
    double scaleY_ = 1;
    Area crop_;
    int outWidth_ = 0;
    int outHeight_ = 0;
    std::optional<FramePool> pool_;
    SwsPtr sws_;
    std::vector<std::uint8_t> staging_;
    std::optional<double> lastDelivered_;
    bool streamed_ = false;
    bool failed_ = false;
    bool warnedDmaBuf_ = false;
};

PipeWireStream::PipeWireStream(PipeWireSource source, const ScreenStreamConfiguration& configuration,
                               std::shared_ptr<ScreenCursorFeed> cursor, std::shared_ptr<SerialQueue> queue,
                               ScreenStreamCallbacks callbacks, std::function<void()> onStopped)
    : delivery_(std::move(queue), std::move(callbacks.onFrame), std::move(callbacks.onStop)),
      onStopped_(std::move(onStopped)) {
    try {
        reader_ = std::make_unique<Reader>(*this, std::move(source), configuration, std::move(cursor));
    } catch (...) {
        if (onStopped_) onStopped_();
        throw;
    }
}

PipeWireStream::~PipeWireStream() { stop(); }

void PipeWireStream::stop() {
    if (stopped_) return;
    stopped_ = true;
    reader_->destroy();
    delivery_.close();
    if (onStopped_) onStopped_();
}

}  // namespace zelvo::wayland
