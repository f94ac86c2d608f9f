#include "platform/image/ImageDecoder.h"

#include "platform/image/HeifDecoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/OutsideFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo {

namespace {

constexpr int kAllocationLimitMegabytes = 512;

std::string toStd(const QString& text) { return text.toStdString(); }

// The size the reader paints into. Qt's GIF reader tells the size of the first frame but lays it on
// a canvas as large as the logical screen of the file's header, so that screen counts too.
QSize canvasSize(std::span<const std::uint8_t> bytes, const std::string& format, QSize size) {
    // A PNG cut off before its first data chunk tells the reader no size; its header still does.
    if (format == "png" && !size.isValid() && bytes.size() >= 24 && bytes[12] == 'I' && bytes[13] == 'H' &&
        bytes[14] == 'D' && bytes[15] == 'R') {
        const auto be32 = [&](std::size_t at) {
            return std::int64_t(bytes[at]) << 24 | std::int64_t(bytes[at + 1]) << 16 | std::int64_t(bytes[at + 2]) << 8 |
                   std::int64_t(bytes[at + 3]);
        };
        const std::int64_t width = be32(16), height = be32(20);
        return QSize(int(std::min<std::int64_t>(width, std::numeric_limits<int>::max())),
                     int(std::min<std::int64_t>(height, std::numeric_limits<int>::max())));
    }
    if (format != "gif" || bytes.size() < 10) return size;
    const QSize screen(bytes[6] | bytes[7] << 8, bytes[8] | bytes[9] << 8);
    return size.isValid() ? size.expandedTo(screen) : screen;
}

}  // namespace

const std::vector<std::string>& acceptedImageFormats() {
    static const std::vector<std::string> formats{"png", "jpeg", "tiff", "webp", "bmp", "gif", "heic"};
    return formats;
}

Image decodeImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
    if (bytes.empty()) throw mediaError(MediaErrorCode::DamagedFile, "The image file is empty.");
    // Qt has no HEIF reader here: libheif decodes those, within the same limits.
    if (isHeifImage(bytes)) {
        QImage image = decodeHeifImage(bytes, limits);
        const QSize cover(limits.coverWidth, limits.coverHeight);
        if (!cover.isEmpty() && image.width() > cover.width() && image.height() > cover.height())
            image = scaledForDisplay(image, cover, Qt::KeepAspectRatioByExpanding);
        return Image::fromQImage(image);
    }
    // The bytes stay where they are: the buffer reads them in place.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMegabytes);

    const std::string format = reader.format().toLower().toStdString();
    const auto& accepted = acceptedImageFormats();
    if (format.empty() || std::find(accepted.begin(), accepted.end(), format) == accepted.end()) {
        throw mediaError(MediaErrorCode::UnsupportedFormat,
                         format.empty() ? "The file is not an image in a supported format."
                                        : "Images of the format \"" + format + "\" are not supported.");
    }
    const QSize size = reader.size();
    if (const QSize canvas = canvasSize(bytes, format, size); canvas.isValid()) {
        const std::int64_t pixels = std::int64_t(canvas.width()) * std::int64_t(canvas.height());
        if (canvas.width() > limits.maxSide || canvas.height() > limits.maxSide ||
            pixels > limits.maxPixels) {
            throw mediaError(MediaErrorCode::ImageTooLarge,
                             "The image is too large (" + std::to_string(canvas.width()) + " x " +
                                 std::to_string(canvas.height()) + " pixels).");
        }
    }
    bool scaled = false;
    if (limits.coverWidth > 0 && limits.coverHeight > 0 && size.isValid() && !size.isEmpty()) {
        const double cover = std::max(double(limits.coverWidth) / size.width(), double(limits.coverHeight) / size.height());
        if (cover < 1) {
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * cover))),
                                       std::max(1, int(std::ceil(size.height() * cover)))));
            scaled = true;
        }
    }
    // An opaque picture whose size the header gives is decoded straight into the raster the image
    // keeps: its bytes are those of premultiplied BGRA already, and a wallpaper then needs no copies.
    std::shared_ptr<PixelBuffer> raster;
    QImage image;
    if (!scaled && size.isValid() && !size.isEmpty() && reader.imageFormat() == QImage::Format_RGB32 &&
        reader.transformation() == QImageIOHandler::TransformationNone) {
        raster = Image::acquireBuffer(size.width(), size.height());
        image = QImage(raster->data(), size.width(), size.height(),
                       static_cast<qsizetype>(raster->bytesPerRow()), QImage::Format_RGB32);
    }
    if (!reader.read(&image) || image.isNull()) {
        throw mediaError(MediaErrorCode::DamagedFile,
                         "The image could not be read: " + toStd(reader.errorString()) + ".");
    }
    // The header may not have told the size; check what came out as well.
    const std::int64_t pixels = std::int64_t(image.width()) * std::int64_t(image.height());
    if (image.width() > limits.maxSide || image.height() > limits.maxSide || pixels > limits.maxPixels) {
        throw mediaError(MediaErrorCode::ImageTooLarge, "The image is too large.");
    }
    // The reader lays out a new image when it cannot use the one it was given.
    if (raster && image.constBits() == raster->data() && image.format() == QImage::Format_RGB32)
        return Image::fromPixels(std::move(raster));
    return Image::fromQImage(image);
}

Image decodeImageFile(const std::filesystem::path& path, const ImageDecodeLimits& limits) {
    const OutsideFile file = OutsideFile::open(path, OutsideFile::kImageMaxBytes);
    const std::vector<std::uint8_t> bytes = file.readAll();
    return decodeImage(bytes, limits);
}

QImage decodeImageAtSize(std::span<const std::uint8_t> bytes, QSize size, Qt::AspectRatioMode mode,
                         ImageDecodeLimits limits) {
    limits.coverWidth = size.width();
    limits.coverHeight = size.height();
    return scaledForDisplay(decodeImage(bytes, limits).toQImage(), size, mode);
}

QImage decodeImageFileAtSize(const std::filesystem::path& path, QSize size, Qt::AspectRatioMode mode,
                             const ImageDecodeLimits& limits) {
    const OutsideFile file = OutsideFile::open(path, OutsideFile::kImageMaxBytes);
    return decodeImageAtSize(file.readAll(), size, mode, limits);
}

QImage scaledForDisplay(const QImage& image, QSize size, Qt::AspectRatioMode mode) {
    if (size.isEmpty() || image.isNull()) return image.copy();
    QImage scaled = image.scaled(size, mode, Qt::SmoothTransformation);
    // scaled() hands back the same pixels when nothing changes, and those may be borrowed.
    return scaled.constBits() == image.constBits() ? scaled.copy() : scaled;
}

}  // namespace zelvo
