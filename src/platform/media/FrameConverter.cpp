#include "platform/media/FrameConverter.h"

#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace zelvo {

namespace {

int swsColourSpace(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        default:
            return SWS_CS_DEFAULT;  // BT.601, what untagged material is
    }
}

bool isFullRangeFormat(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
           format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

// swscale writes straight alpha; the system's pixels are premultiplied.
void premultiply(PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        std::uint8_t* p = buffer.row(y);
        for (int x = 0; x < buffer.width(); ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
    }
}

bool isFullRange(const AVFrame* frame) {
    return frame->color_range == AVCOL_RANGE_JPEG ||
           isFullRangeFormat(static_cast<AVPixelFormat>(frame->format));
}

// libyuv's matrix for the frame's colour space and range, or null where only swscale knows it.
const libyuv::YuvConstants* libyuvMatrix(const AVFrame* frame) {
    const bool full = isFullRange(frame);
    switch (frame->colorspace) {
        case AVCOL_SPC_BT709:
            return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
        case AVCOL_SPC_SMPTE240M:
        case AVCOL_SPC_FCC:
            return nullptr;
        default:
            return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    }
}

// The common 8-bit planar pictures at their own size, by libyuv with bilinear chroma: the decode of a
// 1080p screen recording would otherwise spend more time here than in the decoder. False leaves the
// picture to swscale.
bool convertWithLibyuv(const AVFrame* frame, PixelBuffer& target) {
    if (target.width() != frame->width || target.height() != frame->height) return false;
    const libyuv::YuvConstants* matrix = libyuvMatrix(frame);
    if (matrix == nullptr) return false;
    const auto* y = frame->data[0];
    const auto* u = frame->data[1];
    const auto* v = frame->data[2];
    const int ys = frame->linesize[0], us = frame->linesize[1], vs = frame->linesize[2];
    if (ys < 0 || us < 0 || vs < 0) return false;  // bottom-up pictures stay with swscale
    std::uint8_t* dst = target.data();
    const int stride = static_cast<int>(target.bytesPerRow());
    const int w = frame->width, h = frame->height;
    switch (static_cast<AVPixelFormat>(frame->format)) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
            return libyuv::I420ToARGBMatrixFilter(y, ys, u, us, v, vs, dst, stride, matrix, w, h,
                                                  libyuv::kFilterBilinear) == 0;
        case AV_PIX_FMT_YUV422P:
        case AV_PIX_FMT_YUVJ422P:
            return libyuv::I422ToARGBMatrixFilter(y, ys, u, us, v, vs, dst, stride, matrix, w, h,
                                                  libyuv::kFilterBilinear) == 0;
        case AV_PIX_FMT_YUV444P:
        case AV_PIX_FMT_YUVJ444P:
            return libyuv::I444ToARGBMatrix(y, ys, u, us, v, vs, dst, stride, matrix, w, h) == 0;
        default:
            return false;
    }
}

// A reference to the middle of the picture with the proportions of width x height, null when the
// picture already has them. The planes are only offset, not copied.
ff::FramePtr coverCrop(const AVFrame* frame, int width, int height) {
    const double scale = std::max(double(width) / frame->width, double(height) / frame->height);
    const int keepW = std::clamp(static_cast<int>(std::lround(width / scale)), 1, frame->width);
    const int keepH = std::clamp(static_cast<int>(std::lround(height / scale)), 1, frame->height);
    if (keepW == frame->width && keepH == frame->height) return nullptr;
    ff::FramePtr cropped(av_frame_clone(frame));
    if (!cropped) throw std::bad_alloc();
    // Even offsets keep subsampled chroma on its own grid.
    cropped->crop_left = static_cast<std::size_t>((frame->width - keepW) / 2) & ~std::size_t{1};
    cropped->crop_right = static_cast<std::size_t>(frame->width - keepW) - cropped->crop_left;
    cropped->crop_top = static_cast<std::size_t>((frame->height - keepH) / 2) & ~std::size_t{1};
    cropped->crop_bottom = static_cast<std::size_t>(frame->height - keepH) - cropped->crop_top;
    if (av_frame_apply_cropping(cropped.get(), AV_FRAME_CROP_UNALIGNED) < 0)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture could not be cut to size.");
    return cropped;
}

}  // namespace

std::shared_ptr<PixelBuffer> FrameConverter::toBGRA(const AVFrame* frame, int width, int height,
                                                    FrameScaling scaling) {
    if (width <= 0 || height <= 0) {
        width = frame->width;
        height = frame->height;
    }
    if (frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture has no size.");
    ff::FramePtr cropped;
    if (scaling.fit == FrameFit::Cover) {
        cropped = coverCrop(frame, width, height);
        if (cropped) frame = cropped.get();
    }
    // The pictures a reader keeps in flight, with a few to spare.
    constexpr std::size_t kIdleFrames = 4;
    if (!pool_ || pool_->width() != width || pool_->height() != height)
        pool_ = std::make_shared<FramePool>(width, height, kIdleFrames);
    auto buffer = pool_->acquire(FramePool::Fill::Any);
    convertInto(frame, *buffer, scaling.filter);
    return buffer;
}

bool FrameConverter::scaleWithLibyuv(const AVFrame* frame, PixelBuffer& target) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) return false;
    const libyuv::YuvConstants* matrix = libyuvMatrix(frame);
    if (matrix == nullptr || frame->linesize[0] < 0 || frame->linesize[1] < 0 || frame->linesize[2] < 0)
        return false;
    const int w = target.width(), h = target.height();
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    scaledPlanes_.resize(static_cast<std::size_t>(w) * h + 2 * static_cast<std::size_t>(cw) * ch);
    std::uint8_t* y = scaledPlanes_.data();
    std::uint8_t* u = y + static_cast<std::size_t>(w) * h;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    if (libyuv::I420Scale(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                          frame->data[2], frame->linesize[2], frame->width, frame->height, y, w, u, cw, v, cw,
                          w, h, libyuv::kFilterBox) != 0)
        return false;
    return libyuv::I420ToARGBMatrixFilter(y, w, u, cw, v, cw, target.data(),
                                          static_cast<int>(target.bytesPerRow()), matrix, w, h,
                                          libyuv::kFilterBilinear) == 0;
}

void FrameConverter::convertInto(const AVFrame* frame, PixelBuffer& target, ScaleFilter filter) {
    const int width = target.width(), height = target.height();
    const auto format = static_cast<AVPixelFormat>(frame->format);
    if (frame->width <= 0 || frame->height <= 0)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture has no size.");
    if (convertWithLibyuv(frame, target)) return;
    if (filter == ScaleFilter::Fast && scaleWithLibyuv(frame, target)) return;
    const bool scaling = width != frame->width || height != frame->height;
    context_ =
        sws_getCachedContext(context_, frame->width, frame->height, format, width, height, AV_PIX_FMT_BGRA,
                             (scaling ? SWS_AREA : SWS_BILINEAR) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                             nullptr, nullptr, nullptr);
    if (context_ == nullptr)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture could not be converted.");
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const bool rgb = desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB);
    if (!rgb) {
        const int srcRange = isFullRange(frame) ? 1 : 0;
        sws_setColorspaceDetails(context_, sws_getCoefficients(swsColourSpace(frame->colorspace)), srcRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    std::uint8_t* dst[4] = {target.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(target.bytesPerRow()), 0, 0, 0};
    const int rows = sws_scale(context_, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    if (rows != height)
        throw mediaError(MediaErrorCode::DecodeFailed, "A decoded picture could not be converted.");
    // swscale writes opaque alpha for formats without one.
    if (desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_ALPHA)) premultiply(target);
}

}  // namespace zelvo
