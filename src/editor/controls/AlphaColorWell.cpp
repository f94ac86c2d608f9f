#include "editor/controls/AlphaColorWell.h"

#include "ui/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QColorDialog>

namespace zelvo::controls {

QColor toQColor(const CodableColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

CodableColor fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

AlphaColorWell::AlphaColorWell(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(toQColor(color_), window());
        dialog->setOption(QColorDialog::ShowAlphaChannel);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& chosen) {
            // A colour that cannot be had as sRGB is left out.
            if (chosen.isValid()) choose(fromQColor(chosen));
        });
        dialog->open();
    });
}

void AlphaColorWell::setColor(const CodableColor& color) {
    color_ = color;
    update();
}

void AlphaColorWell::choose(const CodableColor& color) {
    setColor(color);
    emit colorChosen(color);
}

void AlphaColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(r, 6, 6);
    p.setClipPath(clip);
    for (int y = 0; y < height(); y += 7)
        for (int x = 0; x < width(); x += 7)
            p.fillRect(x, y, 7, 7, ((x + y) / 7) % 2 ? QColor(200, 200, 200) : QColor(120, 120, 120));
    p.fillRect(r, toQColor(color_));
    p.setClipping(false);
    p.setPen(QPen(Theme::textSecondary(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 6, 6);
}

}  // namespace zelvo::controls
