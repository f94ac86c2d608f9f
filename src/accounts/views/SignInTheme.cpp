#include "accounts/views/SignInTheme.h"

#include "platform/core/Log.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>

#include <array>
#include <set>
#include <utility>

namespace zelvo::signin {
namespace {

// Symbol names to Material Icons ligatures.
constexpr std::array<std::pair<const char*, const char*>, 5> kSymbols{{
    {"g.circle.fill", "account_circle"},
    {"envelope.fill", "email"},
    {"envelope.badge.fill", "mark_email_unread"},
    {"chevron.right", "chevron_right"},
    {"chevron.left", "chevron_left"},
}};

}  // namespace

QFont systemFont(double points, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The screens' sizes are device-independent pixels, not typographic points.
    font.setPixelSize(static_cast<int>(points + 0.5));
    font.setWeight(weight);
    return font;
}

QFont subheadlineFont() { return systemFont(11); }
QFont captionFont() { return systemFont(10); }

QPixmap symbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    const char* ligature = nullptr;
    for (const auto& [symbol, glyph] : kSymbols) {
        if (name == QLatin1String(symbol)) ligature = glyph;
    }
    const int side = static_cast<int>(points * 1.3 + 0.5);
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (ligature == nullptr) {
        static std::set<QString> logged;
        if (logged.insert(name).second) log("[SignIn] Unknown symbol ", name.toStdString());
        return pixmap;
    }
    QFont font("Material Icons");
    font.setPixelSize(static_cast<int>(points));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::fromLatin1(ligature));
    return pixmap;
}

}  // namespace zelvo::signin
