#include "platform/image/HeifDecoder.h"

#include "platform/image/ImageDecoder.h"
#include "platform/media/MediaError.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace zelvo {

namespace {

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

[[noreturn]] void damaged(const heif_error& error) {
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        throw mediaError(MediaErrorCode::ImageTooLarge, "The image is too large.");
    if (error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype)
        throw mediaError(MediaErrorCode::UnsupportedFormat, "This HEIC image uses a coding that cannot be read.");
    throw mediaError(MediaErrorCode::DamagedFile, "The HEIC image is damaged and cannot be read.");
}

void check(const heif_error& error) {
    if (error.code != heif_error_Ok) damaged(error);
}

void checkSize(std::int64_t width, std::int64_t height, const ImageDecodeLimits& limits) {
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        throw mediaError(MediaErrorCode::ImageTooLarge, "The image is too large (" + std::to_string(width) + " x " +
                                                            std::to_string(height) + " pixels).");
    }
}

}  // namespace

bool isHeifImage(std::span<const std::uint8_t> bytes) {
    // An ISO base media file opens with its "ftyp" box: size, "ftyp", then the major brand.
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return false;
    const std::string_view brand(reinterpret_cast<const char*>(bytes.data() + 8), 4);
    static constexpr std::array<std::string_view, 6> kBrands{"heic", "heix", "heim", "heis", "mif1", "msf1"};
    return std::find(kBrands.begin(), kBrands.end(), brand) != kBrands.end();
}

QImage decodeHeifImage(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits) {
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) throw mediaError(MediaErrorCode::DamagedFile, "The HEIC image is damaged and cannot be read.");
    // libheif's own bound on each side, so a hostile grid or tile refuses itself inside the library too.
    // (It refuses a side at or over the bound it is given.)
    heif_context_set_maximum_image_size_limit(context.get(), limits.maxSide < INT_MAX ? limits.maxSide + 1 : INT_MAX);
    check(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr));

    heif_image_handle* rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // The size the file declares, checked before anything is decoded.
    checkSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()), limits);

    heif_image* rawImage = nullptr;
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr));
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0)
        throw mediaError(MediaErrorCode::DamagedFile, "The HEIC image is damaged and cannot be read.");
    checkSize(width, height, limits);
    // The plane belongs to libheif's image: convert into a picture of our own before it goes.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace zelvo
