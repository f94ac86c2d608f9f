#pragma once
// A 28 × 28 swatch of a colour with its opacity (a checkerboard shows through); a click opens the
// colour dialog with an opacity control and reports the colour chosen, as sRGB. The opaque
// `ColorWell` is for settings stored without opacity. Main thread.

#include "model/CodableColor.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

namespace zelvo::controls {

QColor toQColor(const CodableColor& color);
// sRGB components and opacity of `color`.
CodableColor fromQColor(const QColor& color);

class AlphaColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AlphaColorWell(QWidget* parent = nullptr);
    void setColor(const CodableColor& color);  // no signal
    const CodableColor& color() const { return color_; }
    // As a choice in the dialog: shown and reported. Tests and hosts that choose without the dialog.
    void choose(const CodableColor& color);
    QSize sizeHint() const override { return {28, 28}; }

signals:
    void colorChosen(const zelvo::CodableColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodableColor color_;
};

}  // namespace zelvo::controls
