#pragma once
// A continuous slider with its number and a "Reset" button: the value is stored as the slider
// gives it (no steps, no rounding), the readout prints value × multiplier through a printf-style
// format in a 36 px box, and "Reset" only asks the host to put its default back. A label, when
// given, is the setting's name as a section title above the row. Main thread.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace zelvo::controls {

class PanelSlider;
class SliderReadout;

class SliderRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReadoutWidth = 36;
    // Positions across the slider: enough that a drag stores fractions, not a few rounded values.
    static constexpr int kResolution = 10000;

    SliderRow(const QString& label, double lower, double upper, const QString& format, double displayMultiplier,
              QWidget* parent = nullptr);
    double value() const { return value_; }
    // Kept as given, out of range too (the readout prints it; the knob rests at the nearer end).
    void setValue(double value);  // no signal
    // A range that follows the value's owner (a zoom's start within its timeline); no signal.
    void setRange(double lower, double upper);
    QString readoutText() const;
    QSlider* slider() const;
    QPushButton* resetButton() const { return reset_; }
    QLabel* label() const { return label_; }
    bool isEditing() const;

signals:
    void valueEdited(double value);
    void editStarted();
    void editFinished();
    void resetRequested();

private:
    double valueAt(int position) const;
    void showReadout();

    double lower_;
    double upper_;
    QString format_;
    double multiplier_;
    double value_;
    QLabel* label_;
    PanelSlider* slider_;
    SliderReadout* readout_;
    QPushButton* reset_;
};

// The borderless "Reset" of a slider row, for rows of other sliders that sit beside one.
QPushButton* resetButton(QWidget* parent);

// `row` with a caption of `captionWidth` px on its left, as short rows under a group's header have.
QWidget* captionedSliderRow(const QString& caption, int captionWidth, SliderRow* row, QWidget* parent);

}  // namespace zelvo::controls
