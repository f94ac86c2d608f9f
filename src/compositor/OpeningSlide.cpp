#include "compositor/OpeningSlide.h"

#include "platform/image/Fonts.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/TextLayout.h"

#include <QPainter>
#include <string_view>

namespace zelvo {

namespace {

// The slide's weight names, exact and case-sensitive; any other name is bold. (The model's own
// weight enum shares its name with the drawing layer's, so the two headers cannot meet here.)
FontWeight slideWeight(std::string_view name) {
    static constexpr std::pair<std::string_view, FontWeight> kWeights[] = {
        {"thin", FontWeight::Thin},     {"light", FontWeight::Light}, {"regular", FontWeight::Regular},
        {"medium", FontWeight::Medium}, {"bold", FontWeight::Bold},   {"black", FontWeight::Black},
    };
    for (const auto& [n, w] : kWeights)
        if (n == name) return w;
    return FontWeight::Bold;
}

TextAlignment alignmentOf(CaptionAlignment a) {
    switch (a) {
        case CaptionAlignment::leading:
            return TextAlignment::Left;
        case CaptionAlignment::trailing:
            return TextAlignment::Right;
        case CaptionAlignment::center:
            break;
    }
    return TextAlignment::Center;
}

}  // namespace

Point thumbnailTextOrigin(Point position, double h, Size size) {
    const double bw = 0.8 * size.width;
    const double x = std::min(std::max(size.width * position.x - 0.4 * size.width, 0.0), size.width - bw);
    const double y = std::min(std::max(size.height * position.y - h / 2, 0.0), size.height - h);
    return {x, y};
}

Image renderThumbnailText(const ThumbnailSettings& slide, double opacity, Size size) {
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w < 1 || h < 1) return Image();
    const QFont font = fontFor(QString::fromStdString(slide.textFontName), slideWeight(slide.textFontWeight),
                               h / 1080.0 * slide.textFontSize);
    const Color color{slide.textColor.red, slide.textColor.green, slide.textColor.blue, opacity};
    TextBlock block{
        {{QString::fromStdString(slide.overlayText), color}}, font, alignmentOf(slide.textAlignment)};
    const double bw = 0.8 * w;
    TextLayout layout(block, bw);
    const double boxHeight = layout.size().height + 20;
    const Point origin = thumbnailTextOrigin(slide.textPosition, boxHeight, {double(w), double(h)});
    ImageSurface surface(w, h);
    {
        QPainter p(&surface.qimage());
        surface.preparePainter(p);
        layout.draw(p, {origin.x, origin.y, bw, boxHeight});
    }
    return surface.finish();
}

}  // namespace zelvo
