#include "transcription/views/PanelParts.h"

#include <QColorDialog>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>

#include "ui/Theme.h"

namespace zelvo {

QString symbolGlyph(std::string_view name) {
    static const std::vector<std::pair<std::string_view, const char*>> kGlyphs{
        {"wand.and.stars", "\u2726"},
        {"arrow.triangle.2.circlepath", "\u27F3"},
        {"waveform.path.ecg", "\u223F"},
        {"doc.on.doc", "\u2750"},
        {"pencil", "\u270E"},
        {"pencil.circle.fill", "\u270E"},
        {"mic.badge.plus", "+"},
        {"captions.bubble", "\u2637"},
        {"chevron.up.chevron.down", "\u21C5"},
        {"text.word.spacing", "\u2423"},
    };
    for (const auto& [key, glyph] : kGlyphs)
        if (key == name) return QString::fromUtf8(glyph);
    return {};
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    label->setContentsMargins(16, 10, 16, 6);
    return label;
}

void useBrandAccent(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Highlight, Theme::brandPrimary());
    control->setPalette(palette);
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor color = Theme::textSecondary();
    color.setAlphaF(0.3f);
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

QColor toQColor(const CodableColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

CodableColor fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

ColorWell::ColorWell(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(toQColor(color_), window());
        dialog->setOption(QColorDialog::ShowAlphaChannel);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) { choose(fromQColor(c)); });
        dialog->open();
    });
}

void ColorWell::setColor(const CodableColor& color) {
    color_ = color;
    update();
}

void ColorWell::choose(const CodableColor& color) {
    setColor(color);
    emit colorChosen(color);
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A checkerboard shows the colour's opacity.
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

}  // namespace zelvo
