#include "platform/image/ImageSurface.h"

#include "platform/image/ImagePixels.h"

#include <QPainter>

#include <utility>

namespace zelvo {

ImageSurface::ImageSurface(int width, int height, Point origin) : origin_(origin) {
    if (!pixels::fits(width, height)) return;
    buffer_ = pixels::acquireBuffer(width, height, pixels::Fill::Clear);
    image_ = QImage(buffer_->data(), width, height, static_cast<qsizetype>(buffer_->bytesPerRow()),
                    QImage::Format_ARGB32_Premultiplied);
    image_.setDotsPerMeterX(kDotsPerMeter);
    image_.setDotsPerMeterY(kDotsPerMeter);
}

void ImageSurface::preparePainter(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

Image ImageSurface::finish() {
    if (!buffer_) return {};
    // Drop the QImage first: nothing may write to the pixels once they are shared.
    image_ = QImage();
    return Image::fromPixels(std::exchange(buffer_, nullptr), origin_);
}

}  // namespace zelvo
