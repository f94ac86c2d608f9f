#pragma once
// Image: an immutable raster of 8-bit premultiplied BGRA pixels placed in a plane, with an extent.
//
// The plane has a top-left origin, y grows downwards, one unit is one output pixel; pixel (i, j) of
// the integer grid covers [i, i + 1) x [j, j + 1). The extent is the area where the image is
// visible; it may be fractional (an image placed or cropped at non-integer coordinates) or infinite
// (constant colours, images clamped to their edges). Operations return new images and share pixels
// where they can: transforms and crops are lazy (resolved by bilinear resampling of the requested
// area when pixels are next needed), everything else is evaluated at once, parallel over rows.
// A pixel belongs to an extent when its centre lies inside it. Outside its extent an image is
// transparent. An operation that would make a raster beyond 2^27 pixels gives an empty image.
//
// Blur radius convention, for the whole system: every Gaussian blur "radius" (filters, drop shadows,
// glows, text shadows) is the Gaussian's standard deviation (sigma) in output pixels. A blurred image
// grows by ceil(3 * radius) on every side.
//
// Values are immutable and cheap to copy; usable on any thread.

#include "platform/core/Geometry.h"
#include "platform/image/Color.h"
#include "platform/image/ColorMatrix.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace zelvo {

// A rectangle of whole pixels on the integer grid.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    Rect toRect() const { return {double(x), double(y), double(width), double(height)}; }
    bool operator==(const PixelRect&) const = default;
};

struct GradientStop {
    double location = 0;  // 0 at the start point, 1 at the end point
    Color color;
};

// Where a mask says how much of the input shows: its luminance (white shows the input, black the
// background; the masks the shape drawing makes) or its alpha.
enum class MaskChannel { Luminance, Alpha };

class Image {
public:
    // The extent of constant colours and clamped images.
    static Rect infiniteExtent();

    Image() = default;  // empty: nothing anywhere

    // The pixels as they are, pixel (0, 0) at `origin`. Null pixels give an empty image.
    static Image fromPixels(PixelBufferRef pixels, Point origin = {});
    // A copy of a QImage of any format, converted to premultiplied BGRA.
    static Image fromQImage(const QImage& image, Point origin = {});
    static Image solid(const Color& color, const Rect& extent = infiniteExtent());
    // Stops are interpolated in straight colour and sorted by location; the end colours extend
    // beyond both ends. Fewer than one stop gives a clear image.
    static Image linearGradient(Point start, Point end, std::vector<GradientStop> stops, const Rect& extent);
    // `inner` within radius0 of the centre, `outer` beyond radius1, a linear mix between.
    static Image radialGradient(Point center, double radius0, double radius1, const Color& inner,
                                const Color& outer, const Rect& extent);

    const Rect& extent() const { return extent_; }
    bool isEmpty() const { return extent_.isEmpty(); }
    bool isInfinite() const;
    // The pixels of the integer grid whose centres lie in the (finite) extent.
    PixelRect pixelBounds() const;

    // A buffer of `width` x `height` pixels, recycled from recently released frames when one of that
    // size is free; its contents are unspecified. Null beyond 2^27 pixels.
    static std::shared_ptr<PixelBuffer> acquireBuffer(int width, int height);

    // Pixels of `area` on the integer grid: pixel (0, 0) of the result is plane pixel (area.x, area.y).
    PixelBufferRef render(const PixelRect& area) const;
    // Draws into `target` (source copy, not over): target pixel (0, 0) is plane pixel (x, y).
    void renderInto(PixelBuffer& target, int x, int y) const;
    // The same within `area` of `target` alone (what the image covers of it), the rest of the
    // target left as it is: for a picture opaque there, which a transformed raster is then
    // resampled straight into.
    void renderInto(PixelBuffer& target, int x, int y, const PixelRect& area) const;
    // Source-over of this image onto `target`, whose pixel (0, 0) is plane pixel (x, y). Only the
    // pixels the image covers are read and written, so a frame can be built up in place.
    void drawOnto(PixelBuffer& target, int x, int y) const;
    // The same, cut by the alpha of `mask` first (as blendedWithMask over nothing would): nothing
    // shows beyond the mask's extent.
    void drawMaskedOnto(PixelBuffer& target, int x, int y, const Image& mask) const;
    // The premultiplied 0xAARRGGBB value of plane pixel (x, y); for probes and tests.
    std::uint32_t pixelAt(int x, int y) const;
    // The finite image evaluated on the integer grid over pixelBounds(), so that later uses read
    // stored pixels. Already evaluated images are returned as they are.
    Image rendered() const;
    // A read-only QImage (Format_ARGB32_Premultiplied) of pixelBounds(); shares the pixels when the
    // image is already evaluated, else renders once. Null for empty and infinite images.
    QImage toQImage() const;

    // Geometry, all lazy: pixels are resampled bilinearly when rendered, and only where they are asked
    // for (shrinking below half size averages whole blocks first, once).
    Image transformed(const AffineTransform& transform) const;
    Image translated(double dx, double dy) const;
    Image cropped(const Rect& rect) const;
    // Edge pixels repeat outwards without end; crop the result again before use.
    Image clampedToExtent() const;

    // Compositing, with `this` as the source drawn on top. All three cover the union of the extents.
    Image composited(const Image& background) const;  // source-over
    Image screenBlended(const Image& background) const;
    // `this` where the mask is full, `background` where it is empty (or outside the mask's extent).
    Image blendedWithMask(const Image& background, const Image& mask,
                          MaskChannel channel = MaskChannel::Luminance) const;

    // Colour, applied to straight colour and premultiplied again; results are clamped to 0..1. On a
    // transformed image they apply to the stored pixels, ahead of the pending resampling.
    Image colorMatrixApplied(const ColorMatrix& matrix) const;
    Image withOpacity(double opacity) const;  // alpha times `opacity`
    Image colorControlsApplied(double brightness, double contrast, double saturation) const;
    Image hueAdjusted(double radians) const;
    Image exposureAdjusted(double ev) const;
    Image colorInverted() const;

    // Filters over neighbourhoods. Radii are in pixels; see the blur radius convention above. Blur
    // radii are capped at 500 and motion blur radii at 200.
    Image gaussianBlurred(double radius) const;
    // Averages along a line of 2 * radius through each pixel at `radians` (0 along +x, turning
    // towards +y); the image grows by the radius along the line.
    Image motionBlurred(double radius, double radians) const;
    // Unsharp mask on luminance: L + sharpness * (L - blur(L)).
    Image luminanceSharpened(double sharpness, double radius = 1.69) const;
    // Darkens towards the edges: a falloff of `intensity` that starts at the centre and reaches its
    // full strength at `radius` times half the diagonal of the extent.
    Image vignetted(double intensity, double radius) const;

    // The mean straight colour of the pixels whose centres lie in `rect` (transparent outside the
    // extent), weighted by alpha; clear when the rect covers no pixel.
    Color areaAverage(const Rect& rect) const;

private:
    enum class Outside : std::uint8_t { Transparent, Clamp, Color };

    bool isTranslation() const;
    bool isAligned() const;
    void warpInto(PixelBuffer& target, int x, int y, const PixelRect& visible) const;
    PixelRect rasterPixelRect() const;
    Rect rasterRect() const;
    PixelRect storedCover() const;
    std::uint32_t beyondColor() const;
    bool clampsBeyond() const;
    using RowBlend = void (*)(const std::uint32_t* source, std::uint32_t* target, int count);
    template <typename Blend>
    static Image combined(const Image& top, const Image& background, const Image* mask, Blend blend,
                          RowBlend rowBlend = nullptr);
    template <typename Filter>
    Image filteredArea(int grow, Filter filter) const;

    PixelBufferRef pixels_;
    PixelRect sub_;        // the part of pixels_ that belongs to the image
    AffineTransform map_;  // from sub_'s pixel space (pixel (i, j) covers [i, i + 1)) to the plane
    Outside outside_ = Outside::Transparent;  // what lies beyond sub_ inside the extent
    std::uint32_t color_ = 0;                 // premultiplied; the colour beyond sub_ or of a solid
    Rect extent_;
};

}  // namespace zelvo
