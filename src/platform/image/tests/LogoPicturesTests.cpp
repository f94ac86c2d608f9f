// The SVG logo sanitiser against documents that try to draw a private picture from disk.
#include "platform/image/LogoPictures.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <fstream>
#include <string>

namespace zelvo {
namespace {

std::string pngOf(QColor color, int side = 20) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::string svgWithImage(const std::string& href, const std::string& attribute = "href") {
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="20">)svg"
           R"svg(<rect width="4" height="4" fill="#0000ff"/>)svg"
           R"svg(<image x="0" y="0" width="20" height="20" )svg" +
           attribute + "=\"" + href + "\"/></svg>";
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

QImage drawn(const std::string& svg) {
    const auto png = rasterizeSVG(bytesOf(svg), 64);
    if (!png) return {};
    return QImage::fromData(png->data(), static_cast<int>(png->size()));
}

TEST(LogoPictures, AnSVGNeverDrawsAPictureFromALocationHoweverItIsWrapped) {
    QTemporaryDir dir;
    const std::string secret = dir.filePath("private.png").toStdString();
    {
        std::ofstream out(secret, std::ios::binary);
        out << pngOf(Qt::red);
    }
    const std::string refersToSecret = svgWithImage(secret, "xlink:href");
    const std::string nested = "data:image/svg+xml;base64," + base64(refersToSecret);
    struct Case {
        const char* name;
        std::string href;
    } cases[] = {
        {"a path", secret},
        {"a file address", "file://" + secret},
        {"a nested SVG", nested},
        {"a nested SVG in capitals", "DATA:IMAGE/SVG+XML;BASE64," + base64(refersToSecret)},
        {"a nested SVG after spaces", "  " + nested},
        {"a nested SVG twice over", "data:image/svg+xml;base64," + base64(svgWithImage(nested))},
        {"an SVG said to be a PNG", "data:image/png;base64," + base64(refersToSecret)},
        {"a data address that is a path", "data:" + secret},
        {"a relative name", "private.png"},
    };
    for (const Case& c : cases) {
        for (const char* attribute : {"href", "xlink:href"}) {
            const QImage image = drawn(svgWithImage(c.href, attribute));
            ASSERT_FALSE(image.isNull()) << c.name;
            EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 255)) << c.name;  // its own shapes are drawn
            EXPECT_EQ(image.pixelColor(12, 12).alpha(), 0) << c.name << " through " << attribute;
        }
    }
}

TEST(LogoPictures, AnEmbeddedRasterPictureIsStillDrawn) {
    for (const char* type : {"image/png", "image/jpeg", "application/octet-stream"}) {
        const QImage image = drawn(
            svgWithImage(std::string("data:") + type + ";base64," + base64(pngOf(Qt::green)), "xlink:href"));
        ASSERT_FALSE(image.isNull()) << type;
        EXPECT_EQ(image.pixelColor(12, 12), QColor(0, 255, 0)) << type;
    }
}

TEST(LogoPictures, TheKeptDocumentLinksOnlyToItsOwnParts) {
    const std::string svg =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="20">)svg"
        R"svg(<defs><rect id="r" width="4" height="4"/></defs><use xlink:href="#r"/><use xlink:href="/etc/x.svg#r"/>)svg"
        R"svg(<rect width="4" height="4" fill="url(data:image/svg+xml;base64,AAAA)" style="fill:url(#r)"/>)svg"
        R"svg(<image width="4" height="4" href="data:image/svg+xml;base64,)svg" +
        base64(svgWithImage("/etc/x.png")) + R"svg("/></svg>)svg";
    const auto kept = selfContainedSVG(bytesOf(svg));
    ASSERT_TRUE(kept);
    const std::string text(kept->begin(), kept->end());
    EXPECT_NE(text.find(R"svg(xlink:href="#r")svg"), std::string::npos) << text;
    EXPECT_NE(text.find("url(#r)"), std::string::npos) << text;
    EXPECT_EQ(text.find("/etc/"), std::string::npos) << text;
    EXPECT_EQ(text.find("svg+xml"), std::string::npos) << text;
}

// However many pictures a document embeds, and however large they unpack, the sanitiser reads a
// bounded number at a bounded size.
TEST(LogoPictures, EmbeddedPicturesAreReadWithinBounds) {
    QImage huge(9000, 8000, QImage::Format_Mono);  // a few kilobytes that unpack to 72 million pixels
    huge.fill(0);
    QByteArray hugePng;
    {
        QBuffer buffer(&hugePng);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(huge.save(&buffer, "PNG"));
    }
    std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="20">)svg";
    svg += R"svg(<image width="20" height="20" xlink:href="data:image/png;base64,)svg" + hugePng.toBase64().toStdString() +
           R"svg("/>)svg";
    const std::string small = base64(pngOf(Qt::green, 4));
    for (int i = 0; i < 40; ++i)
        svg += R"svg(<image width="4" height="4" xlink:href="data:image/png;base64,)svg" + small + R"svg("/>)svg";
    svg += "</svg>";
    const auto kept = selfContainedSVG(bytesOf(svg));
    ASSERT_TRUE(kept);
    const std::string text(kept->begin(), kept->end());
    std::size_t pictures = 0;
    for (std::size_t at = text.find("data:image/png"); at != std::string::npos; at = text.find("data:image/png", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 31u);  // the huge one counts, but is not kept
}

}  // namespace
}  // namespace zelvo
