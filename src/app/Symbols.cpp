#include "app/Symbols.h"

#include "platform/core/Log.h"
#include "platform/image/SymbolGlyphs.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <set>
#include <string>

namespace zelvo {

QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    const int side = static_cast<int>(points * 1.3 + 0.5);
    QImage canvas(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // The library's point size is the glyph's live area, five sixths of the font's em.
    const Image glyph = symbolTemplate(name.toStdString(), points * devicePixelRatio / 1.2);
    if (glyph.isEmpty()) {
        static std::set<QString> logged;
        if (logged.insert(name).second) log("[App] Unknown symbol ", name.toStdString());
    } else {
        QPainter painter(&canvas);
        const QPointF at((canvas.width() - glyph.extent().width()) / 2,
                         (canvas.height() - glyph.extent().height()) / 2);
        painter.drawImage(at, glyph.toQImage());
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(canvas.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(canvas));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace zelvo
