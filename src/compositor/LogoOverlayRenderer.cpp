#include "compositor/LogoOverlayRenderer.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

double sampleAverageLuminance(const Image& image, const Rect& rect) {
    if (!(rect.width() > 0) || !(rect.height() > 0)) return 0.5;
    const Color c = image.areaAverage(rect);
    const auto level = [&](double v) { return std::round(std::clamp(v * c.alpha, 0.0, 1.0) * 255) / 255; };
    return 0.299 * level(c.red) + 0.587 * level(c.green) + 0.114 * level(c.blue);
}

Image renderLogoOverlay(const Image& base, const LogoOverlay& overlay, const LogoImages& images, Size size,
                        const Image* behind) {
    const double W = size.width, H = size.height;
    const Point f = logoCentreFraction(overlay.preset);
    const Point centre{W * f.x, H * f.y};
    const Image* img = images.logo;
    if (overlay.autoSwitch && images.hasVariantSet && (images.dark || images.light)) {
        const double q = W * overlay.size * 0.5;
        const Rect sample = Rect{centre.x - q / 2, centre.y - q / 2, q, q}.intersection({0, 0, W, H});
        const double lum = sampleAverageLuminance(behind ? *behind : base, sample);
        // A dark logo goes on a bright background.
        if (lum > 0.5 && images.dark)
            img = images.dark;
        else if (lum <= 0.5 && images.light)
            img = images.light;
    }
    if (!img || img->isEmpty()) return base;
    const Rect e = img->extent();
    const double l = W * overlay.size;
    const double s = std::min(l / e.height(), l / e.width());
    Image logo = img->transformed(AffineTransform::scale(s, s));
    const Point at = logo.extent().center();
    logo = logo.translated(centre.x - at.x, centre.y - at.y);
    if (overlay.opacity < 1) logo = logo.withOpacity(std::max(overlay.opacity, 0.0));
    return logo.composited(base);
}

}  // namespace zelvo
