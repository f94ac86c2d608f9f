#include "compositor/ChromaKey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zelvo {

namespace {

std::array<double, 2> chroma(double r, double g, double b) {
    return {-0.168736 * r - 0.331264 * g + 0.5 * b, 0.5 * r - 0.418688 * g - 0.081312 * b};
}

}  // namespace

double chromaKeyDistance(const CodableColor& key, double r, double g, double b) {
    const auto k = chroma(key.red, key.green, key.blue);
    const auto c = chroma(r, g, b);
    return std::hypot(c[0] - k[0], c[1] - k[1]);
}

Image applyChromaKey(const ChromaKeySettings& s, const Image& picture) {
    if (!s.isEnabled || picture.isEmpty() || picture.isInfinite()) return picture;
    const PixelRect bounds = picture.pixelBounds();
    if (bounds.isEmpty()) return picture;
    auto pixels = PixelBuffer::create(bounds.width, bounds.height);
    picture.renderInto(*pixels, bounds.x, bounds.y);
    const double threshold = std::clamp(s.threshold, 0.0, 1.0);
    const double softness = std::clamp(s.softness, 0.0, 1.0);
    const double spill = std::clamp(s.spillSuppression, 0.0, 1.0);
    // The channel the key is strongest in (0 red, 1 green, 2 blue) is the one that spills.
    const double key[3] = {s.color.red, s.color.green, s.color.blue};
    const int spillChannel = int(std::max_element(key, key + 3) - key);
    for (int y = 0; y < bounds.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels->row(y));
        for (int x = 0; x < bounds.width; ++x) {
            const std::uint32_t p = row[x];
            const double a = (p >> 24) / 255.0;
            if (a <= 0) continue;
            double c[3] = {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a,
                           (p & 0xff) / 255.0 / a};
            const double d = chromaKeyDistance(s.color, c[0], c[1], c[2]);
            const double keep = softness > 0    ? std::clamp((d - threshold) / softness, 0.0, 1.0)
                                : d > threshold ? 1.0
                                                : 0.0;
            if (keep <= 0) {
                row[x] = 0;
                continue;
            }
            double& v = c[spillChannel];
            const double others = std::max(c[(spillChannel + 1) % 3], c[(spillChannel + 2) % 3]);
            if (v > others) v = others + (v - others) * (1 - spill);
            const double alpha = a * keep;
            const auto level = [](double value) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
            };
            row[x] = level(alpha) << 24 | level(c[0] * alpha) << 16 | level(c[1] * alpha) << 8 |
                     level(c[2] * alpha);
        }
    }
    return Image::fromPixels(std::move(pixels), {double(bounds.x), double(bounds.y)})
        .cropped(picture.extent());
}

}  // namespace zelvo
