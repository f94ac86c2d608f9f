#pragma once
// A small slider that moves a value over [lower, upper] in steps counted from the lower bound, with
// the value printed through a printf-style format in a 52 px box at its right. Every value it
// writes is lower + n × step and never past the upper bound. It holds only its look: the host sets
// the value and hears the user's changes. Main thread.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QColor;
class QSlider;

namespace zelvo::controls {

class PanelSlider;
class SliderReadout;

class StepSlider final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReadoutWidth = 52;

    StepSlider(double lower, double upper, double step, const QString& format, QWidget* parent = nullptr);
    double value() const { return value_; }
    // Kept as given, off the steps or out of range too; the knob shows the nearest step.
    void setValue(double value);  // no signal
    // The number the readout prints instead of the value (another unit); none prints the value.
    void setDisplayValue(std::optional<double> displayValue);
    // The readout written by `text` in a box `width` px wide instead of the format; a width of 0
    // shows none.
    void setReadout(std::function<QString(double)> text, int width);
    // The readout's text colour; the primary text colour unless set.
    void setReadoutColor(const QColor& color);
    QString readoutText() const;
    QSlider* slider() const;
    bool isEditing() const;

    // The value of step `n` (0 at the lower bound), limited to the slider's last step.
    double valueAt(int n) const;
    int stepCount() const { return steps_; }

signals:
    void valueEdited(double value);
    void editStarted();
    void editFinished();

private:
    void showReadout();

    double lower_;
    double upper_;
    double step_;
    int steps_;
    QString format_;
    double value_;
    std::optional<double> displayValue_;
    std::function<QString(double)> readoutFormat_;
    PanelSlider* slider_;
    SliderReadout* readout_;
};

}  // namespace zelvo::controls
