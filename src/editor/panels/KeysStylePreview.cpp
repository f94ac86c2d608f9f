#include "editor/panels/KeysStylePreview.h"

#include "editor/controls/ControlFonts.h"
#include "model/KeyNames.h"
#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>
#include <string_view>

namespace zelvo {
namespace {

using Style = KeyboardOverlaySettings::OverlayStyle;

constexpr std::array<std::string_view, 3> kStoredSampleKeys{"⌘", "⇧", "S"};

QColor colorOf(const CodableColor& c, double opacity = 1) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(std::clamp(c.alpha * opacity, 0.0, 1.0)));
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

}  // namespace

KeysStylePreview::KeysStylePreview(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_.isEnabled = true;
}

void KeysStylePreview::setLook(Style style, const CodableColor& textColor, const CodableColor& backgroundColor) {
    if (look_.style == style && look_.textColor == textColor && look_.backgroundColor == backgroundColor) return;
    const bool resized = look_.style != style && (look_.style == Style::minimal || style == Style::minimal);
    look_.style = style;
    look_.textColor = textColor;
    look_.backgroundColor = backgroundColor;
    if (resized) updateGeometry();
    update();
}

std::vector<std::string> KeysStylePreview::sampleKeys() {
    std::vector<std::string> keys;
    for (std::string_view stored : kStoredSampleKeys) keys.push_back(keyDisplayName(stored));
    return keys;
}

QFont KeysStylePreview::keyFont() { return controls::monospacedFont(14, QFont::DemiBold); }

std::vector<QRectF> KeysStylePreview::keyRects() const {
    const QFontMetricsF metrics(keyFont());
    const bool bare = look_.style == Style::minimal;
    const double padX = bare ? 0 : kKeyPaddingX;
    const double padY = bare ? 0 : kKeyPaddingY;
    const QRectF row = rowRect();
    std::vector<QRectF> rects;
    double x = row.left();
    for (const std::string& key : sampleKeys()) {
        const double width = metrics.horizontalAdvance(QString::fromStdString(key)) + 2 * padX;
        rects.emplace_back(x, row.top(), width, metrics.height() + 2 * padY);
        x += width + kKeySpacing;
    }
    return rects;
}

QSizeF KeysStylePreview::rowSize() const {
    const QFontMetricsF metrics(keyFont());
    const bool bare = look_.style == Style::minimal;
    double width = 0;
    for (const std::string& key : sampleKeys())
        width += metrics.horizontalAdvance(QString::fromStdString(key)) + (bare ? 0 : 2 * kKeyPaddingX);
    width += kKeySpacing * double(kStoredSampleKeys.size() - 1);
    return {width, metrics.height() + (bare ? 0 : 2 * kKeyPaddingY)};
}

QRectF KeysStylePreview::rowRect() const {
    const QSizeF size = rowSize();
    return {std::round((width() - size.width()) / 2), std::round((height() - size.height()) / 2), size.width(),
            size.height()};
}

QSize KeysStylePreview::sizeHint() const {
    const QSizeF size = rowSize();
    return {int(std::ceil(size.width())) + 2 * kPaddingX, int(std::ceil(size.height())) + 2 * kPaddingY};
}

void KeysStylePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look_.style == Style::pill) {
        // The capsule around the row and its padding, in the theme's colour whatever the key colour.
        const QRectF capsule = rowRect().adjusted(-kPaddingX, -kPaddingY, kPaddingX, kPaddingY).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = capsule.height() / 2;
        QColor fill = Theme::surfaceTertiary();
        fill.setAlphaF(fill.alphaF() * 0.9f);
        painter.setPen(QPen(white(0.12), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, radius, radius);
    }
    const std::vector<std::string> keys = sampleKeys();
    const std::vector<QRectF> rects = keyRects();
    painter.setFont(keyFont());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (look_.style == Style::floating) {
            const QRectF badge = rects[i].adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(white(0.18), 1));
            painter.setBrush(colorOf(look_.backgroundColor, 0.9));
            painter.drawRoundedRect(badge, kKeyRadius, kKeyRadius);
        }
        painter.setPen(colorOf(look_.textColor));
        painter.drawText(rects[i], Qt::AlignCenter, QString::fromStdString(keys[i]));
    }
}

}  // namespace zelvo
