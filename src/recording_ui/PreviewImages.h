#pragma once
// Pictures of the capture layer on the views' side: a pixel buffer shown as a QImage without a copy,
// and the holder of the latest frame a preview shows, which a capture queue fills and the main
// thread reads only when it paints. Thread: the holder is guarded by its own mutex.

#include "platform/media/PixelBuffer.h"

#include <QtGui/QImage>

#include <mutex>

namespace zelvo {

// The buffer's pixels as an image that keeps the buffer alive; null for a null buffer.
QImage imageOf(const PixelBufferRef& buffer);

class LatestFrame {
public:
    // True when the holder was empty of a frame not yet shown (a repaint is due).
    bool store(PixelBufferRef frame);
    PixelBufferRef take();
    PixelBufferRef peek() const;

private:
    mutable std::mutex mutex_;
    PixelBufferRef frame_;
    bool fresh_ = false;
};

}  // namespace zelvo
