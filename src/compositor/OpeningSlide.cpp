#include "compositor/OpeningSlide.h"

#include "model/TextPreset.h"
#include "platform/image/Fonts.h"
#include "platform/image/ImageSurface.h"
#include "platform/image/TextLayout.h"

#include <QPainter>
#include <string_view>

namespace zelvo {

namespace {

// The slide's weight names go through the preset table's resolution: exact names, else bold.
FontFaceWeight slideWeight(std::string_view name) {
    static constexpr std::pair<FontWeight, FontFaceWeight> kWeights[] = {
        {FontWeight::thin, FontFaceWeight::Thin},       {FontWeight::light, FontFaceWeight::Light},
        {FontWeight::regular, FontFaceWeight::Regular}, {FontWeight::medium, FontFaceWeight::Medium},
        {FontWeight::bold, FontFaceWeight::Bold},       {FontWeight::black, FontFaceWeight::Black},
    };
    const FontWeight resolved = TextPreset::resolveWeight(name);
    for (const auto& [model, face] : kWeights)
        if (model == resolved) return face;
    return FontFaceWeight::Bold;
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

bool showsSlideText(const ThumbnailSettings& slide, double t) {
    return slide.isEnabled && slide.mode == ThumbnailSettings::ThumbnailMode::textOverlay &&
           !slide.overlayText.empty() && t < slide.fadeDuration;
}

bool sameUnderText(const ThumbnailSettings& a, const ThumbnailSettings& b) {
    ThumbnailSettings text = b;
    text.overlayText = a.overlayText;
    text.textFontSize = a.textFontSize;
    text.textFontName = a.textFontName;
    text.textFontWeight = a.textFontWeight;
    text.textColor = a.textColor;
    text.textPreset = a.textPreset;
    text.textPosition = a.textPosition;
    text.textAlignment = a.textAlignment;
    return text == a;
}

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
