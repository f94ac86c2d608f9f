#include "compositor/BackgroundRenderer.h"

#include "compositor/AnimatedGradientRenderer.h"

#include <cmath>

namespace zelvo {

namespace {

Color colorOf(const CodableColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

const std::vector<CodableColor>& fallbackGradient() {
    static const std::vector<CodableColor> colors{{0.10, 0.15, 0.35, 1.0}, {0.05, 0.05, 0.18, 1.0}};
    return colors;
}

}  // namespace

Image aspectFillImage(const Image& image, Size size) {
    const Rect e = image.extent();
    if (!(e.width() > 0) || !(e.height() > 0) || image.isInfinite())
        return image.cropped({0, 0, size.width, size.height});
    const double s = std::max(size.width / e.width(), size.height / e.height());
    const AffineTransform t = AffineTransform::translation(-e.x(), -e.y())
                                  .concatenated(AffineTransform::scale(s, s))
                                  .concatenated(AffineTransform::translation(
                                      (size.width - e.width() * s) / 2, (size.height - e.height() * s) / 2));
    return image.transformed(t).cropped({0, 0, size.width, size.height});
}

bool backgroundChangesOverTime(const BackgroundSettings& background) {
    return background.type == BackgroundSettings::BackgroundType::gradient && background.animatedGradient;
}

Image renderGradient(const std::vector<CodableColor>& colors, Size size) {
    const Rect frame{0, 0, size.width, size.height};
    if (colors.size() < 2)
        return Image::solid(colors.empty() ? Color{0.1, 0.1, 0.1, 1} : colorOf(colors[0]), frame);
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) return Image::solid({0.2, 0.2, 0.2, 1}, frame);
    std::vector<GradientStop> stops;
    for (std::size_t i = 0; i < colors.size(); ++i)
        stops.push_back({double(i) / double(colors.size() - 1), colorOf(colors[i])});
    // Corner to corner over the pixel centres, so the corner pixels hold the end colours exactly.
    return Image::linearGradient({0.5, 0.5}, {w - 0.5, h - 0.5}, std::move(stops),
                                 {0, 0, double(w), double(h)})
        .rendered();
}

Image renderBackground(const BackgroundSettings& bg, const std::optional<Image>& image, double blur,
                       Size size, double time) {
    const Rect frame{0, 0, size.width, size.height};
    switch (bg.type) {
        case BackgroundSettings::BackgroundType::color:
            return Image::solid(colorOf(bg.color), frame);
        case BackgroundSettings::BackgroundType::gradient:
            if (bg.animatedGradient) {
                Image animated =
                    renderAnimatedGradient(packedColors(bg.gradientColors), *bg.animatedGradient, time, size);
                if (!animated.isEmpty()) return animated.cropped(frame);
            }
            return renderGradient(bg.gradientColors, size);
        case BackgroundSettings::BackgroundType::wallpaper:
        case BackgroundSettings::BackgroundType::image:
            break;
    }
    if (!image || image->isEmpty()) return renderGradient(fallbackGradient(), size);
    Image out = aspectFillImage(*image, size);
    if (blur > 0) out = out.clampedToExtent().gaussianBlurred(2 * blur).cropped(frame);
    return out;
}

}  // namespace zelvo
