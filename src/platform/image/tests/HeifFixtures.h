#pragma once
// HEIC files made on the spot with libheif's own encoder (x265), for the decoder's tests.

#include <libheif/heif.h>

#include <QtGui/QImage>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace zelvo::fixture {

// `image` as a HEIC file at near-lossless quality; `orientation` is written as irot/imir boxes, so
// a reader has to turn the stored picture to show it upright.
inline std::vector<std::uint8_t> heicOf(const QImage& image, heif_orientation orientation = heif_orientation_normal) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto ok = [](heif_error e) {
        if (e.code != heif_error_Ok) throw std::runtime_error(e.message);
    };
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ok(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder));
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* picture = nullptr;
    ok(heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &picture));
    ok(heif_image_add_plane(picture, heif_channel_interleaved, rgba.width(), rgba.height(), 8));
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgba.height(); ++y) std::memcpy(plane + y * stride, rgba.constScanLine(y), std::size_t(rgba.width()) * 4);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    ok(heif_context_encode_image(context, picture, encoder, options, nullptr));
    heif_encoding_options_free(options);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    std::vector<std::uint8_t> bytes;
    heif_writer writer{1, [](heif_context*, const void* data, std::size_t size, void* out) {
                           auto* v = static_cast<std::vector<std::uint8_t>*>(out);
                           v->insert(v->end(), static_cast<const std::uint8_t*>(data),
                                     static_cast<const std::uint8_t*>(data) + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    ok(heif_context_write(context, &writer, &bytes));
    heif_context_free(context);
    return bytes;
}

// The same file declaring another size in its "ispe" box, as a decompression bomb would.
inline std::vector<std::uint8_t> withDeclaredSize(std::vector<std::uint8_t> heic, std::uint32_t width,
                                                  std::uint32_t height) {
    for (std::size_t i = 0; i + 20 <= heic.size(); ++i) {
        if (std::memcmp(heic.data() + i, "ispe", 4) != 0) continue;
        // "ispe", version and flags, then the width and the height, big-endian.
        for (int k = 0; k < 4; ++k) {
            heic[i + 8 + k] = std::uint8_t(width >> (24 - 8 * k));
            heic[i + 12 + k] = std::uint8_t(height >> (24 - 8 * k));
        }
    }
    return heic;
}

}  // namespace zelvo::fixture
