#include "recording_ui/PreviewImages.h"

namespace zelvo {
namespace {

void releaseBuffer(void* holder) { delete static_cast<PixelBufferRef*>(holder); }

}  // namespace

QImage imageOf(const PixelBufferRef& buffer) {
    if (!buffer) return {};
    auto* keep = new PixelBufferRef(buffer);
    return QImage(buffer->data(), buffer->width(), buffer->height(), static_cast<qsizetype>(buffer->bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied, releaseBuffer, keep);
}

bool LatestFrame::store(PixelBufferRef frame) {
    const std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
    return !std::exchange(fresh_, true);
}

PixelBufferRef LatestFrame::take() {
    const std::lock_guard lock(mutex_);
    fresh_ = false;
    return frame_;
}

PixelBufferRef LatestFrame::peek() const {
    const std::lock_guard lock(mutex_);
    return frame_;
}

}  // namespace zelvo
