#pragma once
// Small controls the caption and transcript panels share beside the editor's panel controls: symbol
// glyphs, labels, section headers and a colour well that keeps the colour's opacity (the editor's
// own chooses opaque colours).
// Thread: main thread.

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QString>

#include "model/CodableColor.h"

namespace zelvo {

// A glyph for a symbol name of the editor's icon set; empty for an unknown one.
QString symbolGlyph(std::string_view name);

// A plain-text label in the theme's secondary colour at the caption size.
QLabel* captionLabel(const QString& text, QWidget* parent);
// The small section title at the top of a panel section.
QLabel* sectionHeader(const QString& text, QWidget* parent);
QWidget* divider(QWidget* parent);
// Gives a control (switch, slider, progress bar) the brand accent the other editor panels use, in
// place of the desktop's highlight colour.
void useBrandAccent(QWidget* control);

// A 28 × 28 swatch that opens the colour dialog with opacity.
class ColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    void setColor(const CodableColor& color);
    const CodableColor& color() const { return color_; }
    // Tests and hosts that choose without the dialog.
    void choose(const CodableColor& color);
    QSize sizeHint() const override { return {28, 28}; }

signals:
    void colorChosen(const zelvo::CodableColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CodableColor color_;
};

QColor toQColor(const CodableColor& color);
CodableColor fromQColor(const QColor& color);

}  // namespace zelvo
