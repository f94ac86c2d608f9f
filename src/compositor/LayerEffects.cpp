#include "compositor/LayerEffects.h"

#include "platform/image/Drawing.h"
#include "platform/image/ImageSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zelvo {

namespace {

using Type = VideoEffect::EffectType;

}  // namespace

Image mirroredHorizontally(const Image& image) {
    const double cx = image.extent().midX();
    return image.transformed(AffineTransform::translation(-cx, 0)
                                 .concatenated(AffineTransform::scale(-1, 1))
                                 .concatenated(AffineTransform::translation(cx, 0)));
}

namespace {

Image vignetteOver(const Image& image, double v) {
    const Rect e = image.extent();
    const double m = std::max(e.width(), e.height());
    const Image shade = Image::radialGradient(e.center(), 0.2 * m + (0.55 - 0.2) * m / 2, 0.55 * m,
                                              Color::clear(), Color::black().withAlpha(0.9 * v), e);
    return shade.cropped(e).composited(image).blendedWithMask(Image(), image, MaskChannel::Alpha);
}

Image aberrated(const Image& image, double v, double k) {
    const double shift = 3 * v * k;
    const auto copy = [&](double dx, double degrees) {
        return image.translated(dx, 0).hueAdjusted(degrees * std::numbers::pi / 180).withOpacity(0.4);
    };
    const Image left = copy(-shift, -30);
    const Image middle = image.composited(left);
    return copy(shift, 30).screenBlended(middle);
}

// The picture's pixels over its whole-pixel bounds, ready to be changed in place.
struct Canvas {
    std::shared_ptr<PixelBuffer> pixels;
    PixelRect bounds;
};

Canvas canvasOf(const Image& picture) {
    const PixelRect b = picture.pixelBounds();
    if (b.isEmpty()) return {};
    auto pixels = PixelBuffer::create(b.width, b.height);
    picture.renderInto(*pixels, b.x, b.y);
    return {std::move(pixels), b};
}

Image imageOf(Canvas canvas, const Image& picture) {
    return Image::fromPixels(std::move(canvas.pixels), {double(canvas.bounds.x), double(canvas.bounds.y)})
        .cropped(picture.extent());
}

// Every channel of a premultiplied word times f / 256.
std::uint32_t scaled(std::uint32_t p, std::uint32_t f) {
    const std::uint32_t rb = ((p & 0x00ff00ffu) * f >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((p >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// A vivid blue (0, 122, 255): the glitch bars' tint.
constexpr Color kAccent{0, 0.478, 1, 1};

}  // namespace

int videoEffectSeed(double time, double interval) {
    if (!std::isfinite(time) || !(interval > 0)) return 0;
    const auto step = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(time / interval)));
    // A fixed integer hash of the step: the same frame always shows the same pattern.
    std::uint64_t h = step * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<int>(h % 10000);
}

Image noiseOverlaid(const Image& picture, double intensity, bool mono, int seed, double k) {
    if (picture.isEmpty() || !(k > 0)) return picture;
    Canvas canvas = canvasOf(picture);
    if (!canvas.pixels) return picture;
    const Rect e = picture.extent();
    const double cell = 4 * k;
    const float strength = static_cast<float>(std::clamp(intensity, 0.0, 1.0));
    for (int row = 0; row < canvas.bounds.height; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(canvas.pixels->row(row));
        const int i = static_cast<int>(std::floor((canvas.bounds.y + row + 0.5 - e.minY()) / cell));
        for (int col = 0; col < canvas.bounds.width; ++col) {
            const int j = static_cast<int>(std::floor((canvas.bounds.x + col + 0.5 - e.minX()) / cell));
            const std::int64_t n = 1237ll * i + 7919ll * j + 4391ll * seed;
            const auto m = static_cast<std::uint64_t>(n < 0 ? -n : n);
            const float as = strength * float(m % 65536) / 65535.0f * 0.5f;
            if (as <= 0) continue;
            const float cs[3] = {mono ? 1.0f : float(m / 1024 % 32) / 31.0f,
                                 mono ? 1.0f : float(m / 32 % 32) / 31.0f,
                                 mono ? 1.0f : float(m % 32) / 31.0f};  // blue, green, red
            const std::uint32_t p = d[col];
            const float ab = float(p >> 24) / 255.0f;
            std::uint32_t word = 0;
            for (int c = 0; c < 3; ++c) {
                const float pb = float((p >> (8 * c)) & 0xff) / 255.0f;  // premultiplied backdrop
                const float cb = ab > 0 ? pb / ab : 0;
                // Overlay: multiply in the backdrop's darks, screen in its lights.
                const float blend = cb <= 0.5f ? 2 * cs[c] * cb : 1 - 2 * (1 - cs[c]) * (1 - cb);
                const float co = as * ab * blend + as * (1 - ab) * cs[c] + (1 - as) * pb;
                word |= static_cast<std::uint32_t>(std::clamp(co, 0.0f, 1.0f) * 255.0f + 0.5f) << (8 * c);
            }
            const float ao = as + ab - as * ab;
            d[col] = word | static_cast<std::uint32_t>(std::clamp(ao, 0.0f, 1.0f) * 255.0f + 0.5f) << 24;
        }
    }
    return imageOf(std::move(canvas), picture);
}

Image scanlinesOverlaid(const Image& picture, double intensity, double k) {
    if (picture.isEmpty() || !(k > 0)) return picture;
    Canvas canvas = canvasOf(picture);
    if (!canvas.pixels) return picture;
    const double top = picture.extent().minY();
    const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(0.4 * intensity, 0.0, 1.0) * 256));
    if (a == 0) return picture;
    for (int row = 0; row < canvas.bounds.height; ++row) {
        // A line 1 point high every 3 points, from the picture's top edge.
        const double y = (canvas.bounds.y + row + 0.5 - top) / k;
        if (std::fmod(y, 3.0) >= 1.0) continue;
        auto* d = reinterpret_cast<std::uint32_t*>(canvas.pixels->row(row));
        for (int col = 0; col < canvas.bounds.width; ++col) {
            const std::uint32_t p = d[col];
            const std::uint32_t alpha = p >> 24;
            const std::uint32_t lifted = alpha + (((255 - alpha) * a + 128) >> 8);
            d[col] = (std::min<std::uint32_t>(lifted, 255) << 24) | (scaled(p, 256 - a) & 0x00ffffffu);
        }
    }
    return imageOf(std::move(canvas), picture);
}

Image glitchOverlaid(const Image& picture, double intensity, int seed, double k) {
    if (picture.isEmpty() || !(k > 0)) return picture;
    const Rect e = picture.extent();
    const double e1 = std::clamp(intensity, 0.0, 1.0);
    const double heightPoints = e.height() / k, widthPoints = e.width() / k;
    const int bars = static_cast<int>(5 * e1) + 3;
    const double barHeight = std::max(heightPoints * e1 * 0.08, 2.0);
    const double alpha = 0.3 * e1;
    if (alpha <= 0) return picture;
    const PixelRect b = picture.pixelBounds();
    ImageSurface surface(b.width, b.height, {double(b.x), double(b.y)});
    if (surface.isNull()) return picture;
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        p.translate(e.minX() - b.x, e.minY() - b.y);
        p.scale(k, k);
        for (int bar = 0; bar < bars; ++bar) {
            const std::int64_t n = 1237ll * seed + 3571ll * bar;
            const double x = e1 * (double(n / 256 % 256) / 255.0 - 0.5) * 40;
            const double y = heightPoints * (double(n % 256) / 255.0);
            p.fillRect(QRectF(x, y, widthPoints, barHeight), toQColor(kAccent.withAlpha(alpha)));
        }
    }
    return surface.finish().cropped(e).screenBlended(picture);
}

Image applyLayerEffects(const std::vector<VideoEffect>& effects, const Image& picture, double k,
                        double time) {
    Image out = picture;
    for (const auto& effect : effects) {
        if (!effect.isEnabled) continue;
        const double v = std::clamp(effect.intensity, 0.0, 1.0);
        const Rect box = out.extent();
        switch (effect.type) {
            case Type::blur:
                if (v > 0) out = out.gaussianBlurred(20 * v * k).cropped(box);
                break;
            case Type::pixelate:
                if (v > 0) out = out.gaussianBlurred(12 * v * k).cropped(box);
                break;
            case Type::vignette:
                if (v > 0) out = vignetteOver(out, v);
                break;
            case Type::bloom:
                out = out.colorControlsApplied(0.2 * v, 1, 1);
                if (v > 0) out = out.gaussianBlurred(3 * v * k).cropped(box);
                break;
            case Type::chromaAberration:
                out = aberrated(out, v, k).cropped(box);
                break;
            case Type::mirror:
                out = mirroredHorizontally(out);
                break;
            case Type::noise:
            case Type::filmGrain:
                out = noiseOverlaid(out, v, effect.type == Type::filmGrain, videoEffectSeed(time, 0.1), k);
                break;
            case Type::scanlines:
                out = scanlinesOverlaid(out, v, k);
                break;
            case Type::glitch:
                out = glitchOverlaid(out, v, videoEffectSeed(time, 0.15), k);
                break;
        }
    }
    return out;
}

}  // namespace zelvo
