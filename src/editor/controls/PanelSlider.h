#pragma once
// What the panels' sliders share: the slider itself (a thin track filled with the accent up to a
// white knob), the number box beside it, and printing a number through a printf-style format.
// Main thread.

#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

namespace zelvo::controls {

// `value` through `format`, a printf-style format with exactly one floating-point conversion
// ("%.2f", "%.0f%%", "%.2fs"). A format with any other conversion, or none, or more than one, is not
// handed to printf: the number is then written with two decimals.
QString formatReadout(const QString& format, double value);
// A fraction read as a whole percentage ("6%" for 0.06), as every panel reads one.
inline const QString kPercentFormat = QStringLiteral("%.0f%%");
QString percentText(double fraction);

// A press on the track moves the knob there and goes on as a drag, as a press on the knob does;
// the press is reported (sliderPressed) before the value moves.
class PanelSlider final : public QSlider {
    Q_OBJECT
public:
    explicit PanelSlider(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The number beside a slider: caption size, monospaced, right-aligned in a box of a fixed width.
// It takes the clicks on its box and does nothing with them.
class SliderReadout final : public QLabel {
    Q_OBJECT
public:
    SliderReadout(int width, const QColor& color, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace zelvo::controls
