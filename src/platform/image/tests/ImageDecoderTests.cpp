#include "platform/image/ImageDecoder.h"

#include "platform/media/MediaError.h"

#include "HeifFixtures.h"
#include "ImageFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zelvo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixture::argb;
using fixture::near;

Bytes encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return Bytes(data.begin(), data.end());
}

// A 5 x 4 straight-alpha picture: opaque red, and one half-transparent white pixel.
QImage picture() {
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    image.setPixel(4, 3, qRgba(255, 255, 255, 128));
    return image;
}

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putChunk(Bytes& out, const char* type, const Bytes& body) {
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    put32(out, crc32(chunk.data(), chunk.size()));
}

// A PNG whose header claims width x height, followed by the start of its pixel data only.
Bytes pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    for (std::uint8_t b : {8, 6, 0, 0, 0}) header.push_back(b);  // 8-bit RGBA, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", Bytes{0x78, 0x9c, 0x63, 0x00});
    return out;
}

// A 1 x 1 GIF whose one pixel is red (Qt reads GIF but does not write it).
const Bytes kRedGif{'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                    0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, ',',  0x00, 0x00, 0x00, 0x00,
                    0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 'D',  0x01, 0x00, ';'};

void expectMediaError(const std::function<void()>& call, MediaErrorCode code) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.domain(), kMediaErrorDomain);
        EXPECT_EQ(e.code(), static_cast<int>(code)) << e.description();
        EXPECT_FALSE(e.description().empty());
    }
}

TEST(ImageDecoder, DecodesPngAndJpegToPremultipliedPixels) {
    const Image png = decodeImage(encoded(picture(), "png"));
    EXPECT_EQ(png.extent(), Rect(0, 0, 5, 4));
    EXPECT_EQ(png.pixelAt(0, 0), 0xffff0000u);
    EXPECT_TRUE(near(png.pixelAt(4, 3), argb(128, 128, 128, 128), 1));

    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(qRgb(20, 60, 200));
    const Image jpeg = decodeImage(encoded(blue, "jpeg"));
    EXPECT_EQ(jpeg.extent(), Rect(0, 0, 16, 16));
    EXPECT_TRUE(near(jpeg.pixelAt(8, 8), argb(255, 20, 60, 200), 4));

    // Opaque pictures are decoded straight into the image's rows, which are padded: every pixel
    // matches Qt's own decoding of the same bytes.
    QImage ramp(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x) ramp.setPixel(x, y, qRgb(x * 6, y * 12, 255 - x * 3));
    for (const char* format : {"jpeg", "png"}) {
        const Bytes bytes = encoded(ramp, format);
        const QImage reference = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()))
                                     .convertToFormat(QImage::Format_RGB32);
        const Image decoded = decodeImage(bytes);
        ASSERT_EQ(decoded.extent(), Rect(0, 0, 37, 21)) << format;
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ASSERT_EQ(decoded.pixelAt(x, y), reference.pixel(x, y)) << format << " " << x << "," << y;
    }
}

TEST(ImageDecoder, OtherAcceptedFormats) {
    for (const char* format : {"bmp", "tiff", "webp"}) {
        const Image im = decodeImage(encoded(picture(), format));
        EXPECT_EQ(im.extent(), Rect(0, 0, 5, 4)) << format;
        EXPECT_TRUE(near(im.pixelAt(1, 1), 0xffff0000u, 4)) << format;
    }
    const Image gif = decodeImage(kRedGif);
    EXPECT_EQ(gif.extent(), Rect(0, 0, 1, 1));
    EXPECT_EQ(gif.pixelAt(0, 0), 0xffff0000u);
}

TEST(ImageDecoder, BadInputGivesErrorsNeverCrashes) {
    const Bytes png = encoded(picture(), "png");
    const Bytes truncated(png.begin(), png.begin() + 40);
    expectMediaError([&] { decodeImage(truncated); }, MediaErrorCode::DamagedFile);
    expectMediaError([&] { decodeImage(Bytes{}); }, MediaErrorCode::DamagedFile);
    const std::string text = "just some words, not a picture";
    expectMediaError([&] { decodeImage(Bytes(text.begin(), text.end())); },
                     MediaErrorCode::UnsupportedFormat);
    // Formats Qt can read but outside images may not use.
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";
    expectMediaError([&] { decodeImage(Bytes(svg.begin(), svg.end())); }, MediaErrorCode::UnsupportedFormat);
    expectMediaError([&] { decodeImage(encoded(picture(), "ico")); }, MediaErrorCode::UnsupportedFormat);
}

TEST(ImageDecoder, HugeImagesAreRefusedFromTheirHeader) {
    // 100000 x 100000 pixels would need 40 GB: refused before any pixel memory is taken.
    expectMediaError([] { decodeImage(pngHeaderOnly(100000, 100000)); }, MediaErrorCode::ImageTooLarge);
    expectMediaError([] { decodeImage(pngHeaderOnly(20000, 10)); }, MediaErrorCode::ImageTooLarge);
    const Bytes png = encoded(picture(), "png");
    expectMediaError([&] { decodeImage(png, ImageDecodeLimits{19, 16384}); }, MediaErrorCode::ImageTooLarge);
    EXPECT_FALSE(decodeImage(png, ImageDecodeLimits{20, 5}).isEmpty()) << "the limits are inclusive";

    // A GIF of one small frame whose logical screen, the canvas Qt paints it on, is 65535 x 1279.
    Bytes wideScreen = kRedGif;
    wideScreen[6] = wideScreen[7] = 0xff;
    wideScreen[8] = 0xff;
    wideScreen[9] = 0x04;
    try {
        decodeImage(wideScreen);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), static_cast<int>(MediaErrorCode::ImageTooLarge));
        EXPECT_NE(e.description().find("65535 x 1279"), std::string::npos) << "refused from the header";
    }
}

// Left red, right blue, a green mark in the top-left corner to see which way up it came out.
QImage heicPicture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(220, 30, 30));
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x) image.setPixel(x, y, qRgb(30, 40, 210));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) image.setPixel(x, y, qRgb(20, 200, 40));
    return image;
}

TEST(ImageDecoder, HeicPicturesAreDecodedUprightThroughLibheif) {
    const std::uint32_t red = argb(255, 220, 30, 30), blue = argb(255, 30, 40, 210), green = argb(255, 20, 200, 40);
    struct Case {
        const char* what;
        heif_orientation orientation;
        Rect extent;
        std::array<std::array<int, 2>, 3> redBlueGreen;  // where each colour is seen
    };
    const Case cases[] = {
        {"as stored", heif_orientation_normal, {0, 0, 64, 48}, {{{16, 24}, {48, 24}, {4, 4}}}},
        {"turned a quarter clockwise", heif_orientation_rotate_90_cw, {0, 0, 48, 64}, {{{24, 16}, {24, 48}, {43, 4}}}},
        {"mirrored", heif_orientation_flip_horizontally, {0, 0, 64, 48}, {{{48, 24}, {16, 24}, {59, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes heic = fixture::heicOf(heicPicture(), c.orientation);
        const Image image = decodeImage(heic);
        ASSERT_EQ(image.extent(), c.extent);
        const std::uint32_t colours[] = {red, blue, green};
        for (int i = 0; i < 3; ++i) {
            const auto [x, y] = c.redBlueGreen[std::size_t(i)];
            EXPECT_TRUE(near(image.pixelAt(x, y), colours[i], 12)) << x << "," << y << ": " << std::hex << image.pixelAt(x, y);
        }
    }
    // Read for a small display, it comes at about that size.
    ImageDecodeLimits cover;
    cover.coverWidth = 16;
    cover.coverHeight = 12;
    EXPECT_EQ(decodeImage(fixture::heicOf(heicPicture()), cover).extent(), Rect(0, 0, 16, 12));
    EXPECT_NE(std::find(acceptedImageFormats().begin(), acceptedImageFormats().end(), "heic"),
              acceptedImageFormats().end());
}

TEST(ImageDecoder, HeicOverTheLimitsOrDamagedIsRefusedWithoutDecoding) {
    const Bytes heic = fixture::heicOf(heicPicture());
    struct Case {
        const char* what;
        Bytes bytes;
        ImageDecodeLimits limits;
        MediaErrorCode code;
        const char* told = nullptr;
    };
    const Case cases[] = {
        // A bomb: a small file that declares 100000 x 100000 pixels is refused from that declaration.
        {"declares a huge size", fixture::withDeclaredSize(heic, 100000, 100000), {}, MediaErrorCode::ImageTooLarge},
        {"declares a long side", fixture::withDeclaredSize(heic, 20000, 10), {}, MediaErrorCode::ImageTooLarge},
        {"over a caller's pixel limit", heic, ImageDecodeLimits{64 * 48 - 1, 16384}, MediaErrorCode::ImageTooLarge,
         "64 x 48"},
        {"cut off", Bytes(heic.begin(), heic.begin() + std::ptrdiff_t(heic.size() / 2)), {},
         MediaErrorCode::DamagedFile, "The HEIC image is damaged"},
        {"only its header", Bytes(heic.begin(), heic.begin() + 32), {}, MediaErrorCode::DamagedFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            decodeImage(c.bytes, c.limits);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), static_cast<int>(c.code)) << e.description();
            if (c.told) {
                EXPECT_NE(e.description().find(c.told), std::string::npos) << e.description();
            }
        }
    }
    EXPECT_FALSE(decodeImage(heic, ImageDecodeLimits{64 * 48, 64}).isEmpty()) << "the limits are inclusive";
}

TEST(ImageDecoder, FilesGoThroughTheSafeOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    const Bytes png = encoded(picture(), "png");
    {
        std::ofstream out(folder / "logo.jpg", std::ios::binary);  // the name does not decide the format
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    EXPECT_EQ(decodeImageFile(folder / "logo.jpg").pixelAt(2, 2), 0xffff0000u);
    std::filesystem::create_symlink(folder / "logo.jpg", folder / "link.png");
    expectMediaError([&] { decodeImageFile(folder / "link.png"); }, MediaErrorCode::NotRegularFile);
    expectMediaError([&] { decodeImageFile(folder / "missing.png"); }, MediaErrorCode::FileNotFound);
    expectMediaError([&] { decodeImageFile(folder); }, MediaErrorCode::NotRegularFile);
    // A HEIC file is known by its content whatever its name.
    const Bytes heic = fixture::heicOf(heicPicture());
    std::ofstream(folder / "Photo.HEIC", std::ios::binary)
        .write(reinterpret_cast<const char*>(heic.data()), static_cast<std::streamsize>(heic.size()));
    EXPECT_EQ(decodeImageFile(folder / "Photo.HEIC").extent(), Rect(0, 0, 64, 48));
}

}  // namespace
}  // namespace zelvo
