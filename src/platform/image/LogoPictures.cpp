#include "platform/image/LogoPictures.h"

#include "platform/core/Error.h"
#include "platform/image/ImageDecoder.h"
#include "platform/media/OutsideFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace zelvo {
namespace {

constexpr const char* kDomain = "Zelvo.LogoPicture";
// An embedded picture is read at about the logo's largest size, and only so many are read: a
// document cannot make the sanitiser decode gigapixels.
constexpr ImageDecodeLimits kEmbeddedPictureLimits{16'777'216, 8192, kLogoMaxSide, kLogoMaxSide};
constexpr int kMaxEmbeddedPictures = 32;

std::vector<std::uint8_t> pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw Error(kDomain, 2, "The picture could not be stored.");
    return {png.begin(), png.end()};
}

// Only a link to a part of the document itself.
bool isInsideLink(QStringView value) { return value.trimmed().startsWith(u'#'); }

// Any url(...) that leaves the document.
bool hasOutsideUrl(QStringView text) {
    for (qsizetype at = text.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView target = text.mid(at + 4).trimmed();
        if (target.startsWith(u'"') || target.startsWith(u'\'')) target = target.mid(1);
        if (!isInsideLink(target)) return true;
    }
    return false;
}

bool isLinkAttribute(const QXmlStreamAttribute& attribute) {
    return attribute.name() == u"href" || attribute.name() == u"src";
}

// An embedded picture as the renderer may draw it: the raster bytes of a base64 `data:` address,
// decoded by our own decoder within its limits and handed on as a fresh PNG. Anything else (an SVG,
// whose own references would be followed, a location, bytes no decoder of ours reads) gives none.
std::optional<QString> embeddedRasterPicture(QStringView value, int& budget) {
    const QStringView trimmed = value.trimmed();
    if (budget <= 0) return std::nullopt;
    --budget;
    if (!trimmed.startsWith(u"data:", Qt::CaseInsensitive)) return std::nullopt;
    const qsizetype comma = trimmed.indexOf(u',');
    if (comma < 0 || !trimmed.first(comma).endsWith(u";base64", Qt::CaseInsensitive)) return std::nullopt;
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        trimmed.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    try {
        const QByteArray& raster = *decoded;
        QImage image = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(raster.constData()),
                                             static_cast<std::size_t>(raster.size())),
                                   kEmbeddedPictureLimits)
                           .toQImage();
        if (image.isNull()) return std::nullopt;
        if (image.width() > kLogoMaxSide || image.height() > kLogoMaxSide)
            image = image.scaled(kLogoMaxSide, kLogoMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const std::vector<std::uint8_t> png = pngBytes(image);
        const QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The attribute as it may stay, or none when it would reach outside the document.
std::optional<QString> insideValue(QStringView element, const QXmlStreamAttribute& attribute, int& pictureBudget) {
    if (isLinkAttribute(attribute)) {
        if (element == u"image") return embeddedRasterPicture(attribute.value(), pictureBudget);
        if (isInsideLink(attribute.value())) return attribute.value().trimmed().toString();
        return std::nullopt;
    }
    if (hasOutsideUrl(attribute.value())) return std::nullopt;
    return attribute.value().toString();
}

// The document again without the document type (no entities) and without outside references.
std::optional<QByteArray> selfContainedDocument(std::span<const std::uint8_t> bytes) {
    QXmlStreamReader reader(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size())));
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int styleDepth = 0;
    int pictureBudget = kMaxEmbeddedPictures;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartDocument:
                writer.writeStartDocument();
                break;
            case QXmlStreamReader::StartElement: {
                writer.writeStartElement(reader.qualifiedName().toString());
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    const QString prefix = ns.prefix().toString();
                    writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                          ns.namespaceUri().toString());
                }
                for (const QXmlStreamAttribute& attribute : reader.attributes())
                    if (const std::optional<QString> value = insideValue(reader.name(), attribute, pictureBudget))
                        writer.writeAttribute(attribute.qualifiedName().toString(), *value);
                if (reader.name() == u"style") ++styleDepth;
                break;
            }
            case QXmlStreamReader::EndElement:
                if (reader.name() == u"style") --styleDepth;
                writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                // A style sheet that would import or point at other files is left out whole.
                if (styleDepth > 0 && (reader.text().contains(u"@import", Qt::CaseInsensitive) || hasOutsideUrl(reader.text())))
                    break;
                writer.writeCharacters(reader.text().toString());
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::EndDocument:
            default:
                break;
        }
    }
    if (reader.hasError()) return std::nullopt;
    writer.writeEndDocument();
    return out;
}

std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> selfContainedSVG(std::span<const std::uint8_t> bytes) {
    const std::optional<QByteArray> svg = selfContainedDocument(bytes);
    if (!svg) return std::nullopt;
    return std::vector<std::uint8_t>(svg->begin(), svg->end());
}

std::optional<std::vector<std::uint8_t>> rasterizeSVG(std::span<const std::uint8_t> bytes, int maxSide) {
    const std::optional<QByteArray> svg = selfContainedDocument(bytes);
    if (!svg) return std::nullopt;
    QSvgRenderer renderer(*svg);
    if (!renderer.isValid()) return std::nullopt;
    const QSizeF size = renderer.viewBoxF().isValid() && renderer.defaultSize().isEmpty()
                            ? renderer.viewBoxF().size()
                            : QSizeF(renderer.defaultSize());
    if (!(size.width() > 0) || !(size.height() > 0)) return std::nullopt;
    const double scale = std::min({1.0, maxSide / size.height(), maxSide / size.width()});
    const int width = int(size.width() * scale);
    const int height = int(size.height() * scale);
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size.width() * scale, size.height() * scale));
    }
    try {
        return pngBytes(image);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::vector<std::uint8_t> logoPictureBytes(std::span<const std::uint8_t> bytes) {
    QImage image = decodeImage(bytes).toQImage();
    if (image.isNull()) throw Error(kDomain, 1, "The picture could not be read.");
    if (image.width() <= kLogoMaxSide && image.height() <= kLogoMaxSide) return {bytes.begin(), bytes.end()};
    image = image.scaled(kLogoMaxSide, kLogoMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pngBytes(image);
}

std::vector<std::uint8_t> logoPictureFile(const std::filesystem::path& file) {
    const OutsideFile opened = OutsideFile::open(file, kLogoMaxFileBytes);
    const std::vector<std::uint8_t> bytes = opened.readAll();
    if (lowerExtension(file) == ".svg") {
        std::optional<std::vector<std::uint8_t>> png = rasterizeSVG(bytes, kLogoMaxSide);
        if (!png) throw Error(kDomain, 3, "The SVG file could not be drawn.");
        return std::move(*png);
    }
    return logoPictureBytes(bytes);
}

std::optional<std::vector<std::uint8_t>> cappedLogoPicture(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes || bytes->empty() || bytes->size() > kLogoMaxFileBytes) return std::nullopt;
    try {
        return logoPictureBytes(*bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace zelvo
