#include "app/Symbols.h"

#include "platform/core/Log.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <array>
#include <set>
#include <utility>

namespace zelvo {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 6> kSymbols{{
    {"arrow.triangle.2.circlepath.circle.fill", "sync"},
    {"rectangle.inset.filled.and.person.filled", "screen_share"},
    {"rectangle.dashed.and.arrow.up.forward", "highlight_alt"},
    {"camera.fill", "videocam"},
    {"mic.fill", "mic"},
    {"lock.shield.fill", "security"},
}};

}  // namespace

QString symbolLigature(const QString& name) {
    for (const auto& [symbol, glyph] : kSymbols) {
        if (name == QLatin1String(symbol)) return QString::fromLatin1(glyph);
    }
    return {};
}

QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    const QString ligature = symbolLigature(name);
    const int side = static_cast<int>(points * 1.3 + 0.5);
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (ligature.isEmpty()) {
        static std::set<QString> logged;
        if (logged.insert(name).second) log("[App] Unknown symbol ", name.toStdString());
        return pixmap;
    }
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(static_cast<int>(points));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, ligature);
    return pixmap;
}

}  // namespace zelvo
