#include "platform/media/ImageGenerator.h"

#include "platform/media/MediaError.h"
#include "platform/media/VideoTrackDecoder.h"

#include <cmath>
#include <optional>

namespace zelvo {

namespace {

// Applies a transform whose matrix holds only 0 and +-1 (quarter turns and mirrors), the ones
// cameras write; others keep the picture as decoded.
PixelBufferRef turned(const PixelBufferRef& source, const AffineTransform& t) {
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-9 && std::abs(v) <= 1; };
    if (t.isIdentity() || !whole(t.a) || !whole(t.b) || !whole(t.c) || !whole(t.d)) return source;
    const int w = source->width(), h = source->height();
    const Rect bounds = AffineTransform{t.a, t.b, t.c, t.d, 0, 0}.apply(Rect{0, 0, double(w), double(h)});
    const int ow = static_cast<int>(std::lround(bounds.width()));
    const int oh = static_cast<int>(std::lround(bounds.height()));
    if (ow <= 0 || oh <= 0) return source;
    auto out = PixelBuffer::create(ow, oh);
    const auto a = static_cast<int>(t.a), b = static_cast<int>(t.b), c = static_cast<int>(t.c),
               d = static_cast<int>(t.d);
    // Pixel centres map onto pixel centres: x' = a x + c y - minX over the half-pixel grid.
    const int ox = static_cast<int>(std::lround(bounds.minX()));
    const int oy = static_cast<int>(std::lround(bounds.minY()));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = 2 * x + 1, cy = 2 * y + 1;
            const int px = (a * cx + c * cy - 2 * ox - 1) / 2;
            const int py = (b * cx + d * cy - 2 * oy - 1) / 2;
            out->setPixel(px, py, source->pixel(x, y));
        }
    }
    return out;
}

}  // namespace

struct ImageGenerator::Impl {
    AssetRef asset;
    AssetTrack track;
    ImageGeneratorOptions options;
    std::unique_ptr<VideoTrackDecoder> decoder;
    std::optional<MediaTime> lastTime;
    PixelBufferRef lastImage;
};

ImageGenerator::ImageGenerator(AssetRef asset, ImageGeneratorOptions options)
    : impl_(std::make_unique<Impl>()) {
    if (!asset) throw mediaError(MediaErrorCode::InvalidArgument, "No movie was given for pictures.");
    const auto video = asset->tracks(MediaType::Video);
    if (video.empty())
        throw mediaError(MediaErrorCode::NoSuchTrack,
                         "The file \"" + asset->path().filename().string() + "\" has no pictures.");
    impl_->track = video.front();
    impl_->asset = std::move(asset);
    impl_->options = options;
}

ImageGenerator::~ImageGenerator() = default;

GeneratedImage ImageGenerator::copyImage(const MediaTime& requestedTime) {
    Impl& m = *impl_;
    if (cancelled_) throw mediaError(MediaErrorCode::Cancelled, "Picture generation was cancelled.");
    if (!requestedTime.isNumeric())
        throw mediaError(MediaErrorCode::InvalidArgument, "A picture was asked for at an invalid time.");
    // A picture already made that lies within the tolerance is good enough.
    if (m.lastTime && m.lastImage) {
        const MediaTime& before = m.options.requestedTimeToleranceBefore;
        const MediaTime& after = m.options.requestedTimeToleranceAfter;
        if (!(*m.lastTime < requestedTime - before) && !(requestedTime + after < *m.lastTime))
            return {m.lastImage, *m.lastTime};
    }
    if (!m.decoder) m.decoder = std::make_unique<VideoTrackDecoder>(*m.asset, m.track.trackID, 2);

    const AffineTransform transform =
        m.options.appliesPreferredTrackTransform ? m.track.preferredTransform : AffineTransform{};
    const bool quarterTurn = std::abs(transform.b) > 0.5 && std::abs(transform.a) < 0.5;
    const double naturalW = m.track.naturalSize.width, naturalH = m.track.naturalSize.height;
    double displayW = quarterTurn ? naturalH : naturalW;
    double displayH = quarterTurn ? naturalW : naturalH;
    double scale = 1;
    if (m.options.maximumWidth > 0 && displayW > m.options.maximumWidth)
        scale = std::min(scale, m.options.maximumWidth / displayW);
    if (m.options.maximumHeight > 0 && displayH > m.options.maximumHeight)
        scale = std::min(scale, m.options.maximumHeight / displayH);
    displayW = std::max(1.0, std::round(displayW * scale));
    displayH = std::max(1.0, std::round(displayH * scale));
    const int decodeW = static_cast<int>(quarterTurn ? displayH : displayW);
    const int decodeH = static_cast<int>(quarterTurn ? displayW : displayH);

    PixelBufferRef pixels =
        scale < 1 ? m.decoder->frameAt(requestedTime, decodeW, decodeH) : m.decoder->frameAt(requestedTime);
    pixels = turned(pixels, transform);
    const MediaTime actual = m.decoder->currentFrameTime();
    m.lastTime = actual;
    m.lastImage = pixels;
    return {pixels, actual};
}

}  // namespace zelvo
