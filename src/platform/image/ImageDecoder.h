#pragma once
// Decoding of image files that come from outside (wallpapers, logos, backgrounds, masks): PNG, JPEG,
// TIFF, WebP, BMP, GIF (its first frame) and HEIC (through libheif), recognised by their content,
// never by the file name.
// Images larger than the pixel limit are refused from their header, before any pixel memory is
// taken, and Qt's own allocation limit stops the rest. Failures are zelvo::Error values of
// Zelvo.MediaError; a damaged or hostile file never crashes. Any thread.

#include "platform/image/Image.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zelvo {

struct ImageDecodeLimits {
    std::int64_t maxPixels = 64'000'000;  // width * height
    int maxSide = 16384;
    // When both are set, a larger picture is read at about this size instead (its proportions
    // kept, just covering it), which costs a JPEG a fraction of a full read.
    int coverWidth = 0;
    int coverHeight = 0;
};

// The formats accepted, as Qt names them ("png", "jpeg", ...).
const std::vector<std::string>& acceptedImageFormats();

// The decoded image at the origin, premultiplied BGRA, with the file's orientation applied.
// Throws zelvo::Error: UnsupportedFormat, DamagedFile or ImageTooLarge.
Image decodeImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits = {});
// The same from a local regular file, opened through the one safe open of outside files.
Image decodeImageFile(const std::filesystem::path& path, const ImageDecodeLimits& limits = {});

// A picture for showing at `size` device pixels: read at about that size (cover limits), then
// scaled smoothly to cover the size (Qt::KeepAspectRatioByExpanding) or to fit inside it
// (Qt::KeepAspectRatio). The image owns its pixels. Throws as decodeImage.
QImage decodeImageAtSize(std::span<const std::uint8_t> bytes, QSize size, Qt::AspectRatioMode mode,
                         ImageDecodeLimits limits = {});
QImage decodeImageFileAtSize(const std::filesystem::path& path, QSize size, Qt::AspectRatioMode mode,
                             const ImageDecodeLimits& limits = {});
// `image` scaled smoothly as decodeImageAtSize scales, as a copy that owns its pixels.
QImage scaledForDisplay(const QImage& image, QSize size, Qt::AspectRatioMode mode);

}  // namespace zelvo
