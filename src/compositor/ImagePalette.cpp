#include "compositor/ImagePalette.h"

#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"

#include <QImage>

#include <algorithm>

namespace zelvo {

std::vector<CodableColor> ImagePalette::colors(const std::filesystem::path& from, int cols, int rows) {
    Image image;
    try {
        image = decodeImageFile(from);
    } catch (const Error&) {
        return {};
    }
    return colors(image, cols, rows);
}

std::vector<CodableColor> ImagePalette::colors(const Image& image, int cols, int rows) {
    const QImage source = image.toQImage();
    if (source.isNull()) return {};
    const int c = std::max(cols, 1), r = std::max(rows, 1);
    // Smooth scaling averages every source pixel into the cell it falls in.
    const QImage grid = source.scaled(c, r, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
    if (grid.isNull()) return {};
    std::vector<CodableColor> out;
    out.reserve(std::size_t(c) * std::size_t(r));
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) {
            const QRgb px = grid.pixel(x, y);
            out.push_back({qRed(px) / 255.0, qGreen(px) / 255.0, qBlue(px) / 255.0, 1.0});
        }
    return out;
}

}  // namespace zelvo
