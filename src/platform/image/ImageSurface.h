#pragma once
// A drawing surface: a fresh transparent raster wrapped as a QImage (no copy) for QPainter, turned
// into an immutable Image when drawing is done. Its resolution is 72 dots per inch, so a font's
// point size is its size in pixels, as the drawing code of the compositor expects.
// One owner, any thread; a QPainter on it must end before finish().

#include "platform/core/Geometry.h"
#include "platform/image/Image.h"
#include "platform/media/PixelBuffer.h"

#include <QImage>

#include <memory>

class QPainter;

namespace zelvo {

class ImageSurface {
public:
    // `width` x `height` pixels whose top-left corner sits at `origin` in the plane. Sizes below one
    // pixel or beyond 2^27 pixels give a null surface: painting on it does nothing and finish()
    // returns an empty image.
    ImageSurface(int width, int height, Point origin = {});
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    bool isNull() const { return !buffer_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // The paint device; its pixels are the surface's own.
    QImage& qimage() { return image_; }
    // A painter with anti-aliasing for shapes and text and smooth pixmap transforms switched on.
    void preparePainter(QPainter& painter) const;

    // The drawing as an Image; the surface is null afterwards.
    Image finish();

    // Dots per metre of 72 dots per inch.
    static constexpr int kDotsPerMeter = 2835;

private:
    std::shared_ptr<PixelBuffer> buffer_;
    QImage image_;
    Point origin_;
};

}  // namespace zelvo
