#include "platform/image/ImageDecoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/OutsideFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace zelvo {

namespace {

constexpr int kAllocationLimitMegabytes = 512;

std::string toStd(const QString& text) { return text.toStdString(); }

}  // namespace

const std::vector<std::string>& acceptedImageFormats() {
    static const std::vector<std::string> formats{"png", "jpeg", "tiff", "webp", "bmp", "gif"};
    return formats;
}

Image decodeImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
    if (bytes.empty()) throw mediaError(MediaErrorCode::DamagedFile, "The image file is empty.");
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
    if (size.isValid()) {
        const std::int64_t pixels = std::int64_t(size.width()) * std::int64_t(size.height());
        if (size.width() > limits.maxSide || size.height() > limits.maxSide || pixels > limits.maxPixels) {
            throw mediaError(MediaErrorCode::ImageTooLarge, "The image is too large (" +
                                                                std::to_string(size.width()) + " x " +
                                                                std::to_string(size.height()) + " pixels).");
        }
    }
    // An opaque picture whose size the header gives is decoded straight into the raster the image
    // keeps: its bytes are those of premultiplied BGRA already, and a wallpaper then needs no copies.
    std::shared_ptr<PixelBuffer> raster;
    QImage image;
    if (size.isValid() && !size.isEmpty() && reader.imageFormat() == QImage::Format_RGB32 &&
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

}  // namespace zelvo
