// Fuzz entry for the SVG logo sanitiser: any bytes give a self-contained document or none, and what
// it gives links only to its own parts and embeds only PNG bytes; it is then drawn small.
#include "platform/image/LogoPictures.h"

#include <QtCore/QByteArray>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

// The renderer draws through QPainter, which wants a GUI application.
void ensureApplication() {
    static std::unique_ptr<QGuiApplication> application = [] {
        static int argc = 1;
        static char name[] = "zelvo_logo_svg_fuzzer";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

bool reachesOutside(const QXmlStreamAttribute& attribute, QStringView element) {
    const QStringView value = attribute.value();
    if (attribute.name() == u"href" || attribute.name() == u"src") {
        if (element == u"image") return !value.startsWith(u"data:image/png;base64,");
        return !value.startsWith(u'#');
    }
    for (qsizetype at = value.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = value.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView target = value.mid(at + 4).trimmed();
        if (target.startsWith(u'"') || target.startsWith(u'\'')) target = target.mid(1);
        if (!target.trimmed().startsWith(u'#')) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const std::span<const std::uint8_t> bytes(data, size);
    const auto kept = zelvo::selfContainedSVG(bytes);
    if (!kept) return 0;
    QXmlStreamReader reader(QByteArray(reinterpret_cast<const char*>(kept->data()), qsizetype(kept->size())));
    int styleDepth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) std::abort();
        if (token == QXmlStreamReader::EndElement && reader.name() == u"style") --styleDepth;
        if (token == QXmlStreamReader::Characters && styleDepth > 0 &&
            (reader.text().contains(u"@import", Qt::CaseInsensitive) ||
             reader.text().contains(u"url(", Qt::CaseInsensitive)) &&
            !reader.text().contains(u"url(#"))
            std::abort();
        if (token != QXmlStreamReader::StartElement) continue;
        if (reader.name() == u"style") ++styleDepth;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            if (reachesOutside(attribute, reader.name())) std::abort();
    }
    (void)zelvo::rasterizeSVG(bytes, 64);
    return 0;
}
