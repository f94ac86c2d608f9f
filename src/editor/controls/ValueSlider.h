#pragma once
// The one slider of the panels and inspectors: a track, the value printed beside it, and what its
// options add around them (a title above; a caption or a symbol before; a symbol and a "Reset"
// after). Continuous, it stores the value as dragged; stepped, every value it writes is
// lower + n × step and never past the upper bound. It holds only its look: the host sets the value
// and hears the user's changes. Main thread.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;

namespace zelvo::controls {

class PanelSlider;
class SliderReadout;

struct SliderOptions {
    enum class Tone { primary, secondary };
    enum class Reset { none, button };
    // Positions across a continuous track: enough that a drag stores fractions, not a few rounded values.
    static constexpr int kResolution = 10000;
    // The readout boxes of the two looks.
    static constexpr int kSteppedReadoutWidth = 52;
    static constexpr int kContinuousReadoutWidth = 36;

    double lower = 0;
    double upper = 1;
    double step = 0;  // 0: continuous
    // printf-style, one floating-point conversion, applied to value × displayMultiplier.
    QString format = QStringLiteral("%.2f");
    double displayMultiplier = 1;
    // Writes the readout instead of `format` (from the same number).
    std::function<QString(double)> readout;
    int readoutWidth = kSteppedReadoutWidth;  // 0: no readout
    Tone readoutTone = Tone::primary;
    Qt::Alignment readoutAlignment = Qt::AlignRight | Qt::AlignVCenter;
    Reset reset = Reset::none;
    // The setting's name as a title above the row.
    QString title;
    // A caption before the track, `captionWidth` px wide (0: as wide as its text).
    QString caption;
    int captionWidth = 0;
    Tone captionTone = Tone::secondary;
    // Symbols by their design names before and after the track.
    QString leadingSymbol;
    QString trailingSymbol;
    int spacing = 6;  // between the track, the readout and "Reset"

    // The inspectors' look: steps, the number in a 52 px box in the primary colour, no reset.
    static SliderOptions stepped(double lower, double upper, double step, const QString& format);
    // The panels' look: continuous, the number in a 36 px box in the secondary colour, "Reset".
    static SliderOptions continuous(double lower, double upper, const QString& format, double displayMultiplier = 1);

    SliderOptions titled(const QString& text) const;
    SliderOptions captioned(const QString& text, int width = 0) const;
    SliderOptions withoutReset() const;
    SliderOptions readWith(std::function<QString(double)> text, int width) const;
    SliderOptions toned(Tone tone) const;
};

class ValueSlider final : public QWidget {
    Q_OBJECT
public:
    explicit ValueSlider(SliderOptions options, QWidget* parent = nullptr);
    double value() const { return value_; }
    // Kept as given, off the steps or out of range too (the readout prints it; the knob rests at
    // the nearest position). No signal.
    void setValue(double value);
    // A range that follows the value's owner (a zoom's start within its timeline); no signal.
    void setRange(double lower, double upper);
    // The number the readout prints instead of the value (another unit); none prints the value.
    void setDisplayValue(std::optional<double> displayValue);
    QString readoutText() const;
    QSlider* slider() const;
    QPushButton* resetButton() const { return reset_; }
    QLabel* label() const { return title_; }
    QLabel* caption() const { return caption_; }
    bool isEditing() const;
    const SliderOptions& options() const { return options_; }

    // The value at track position `n` (a step's index when stepped), limited to the track.
    double valueAt(int n) const;
    int stepCount() const { return positions_; }

signals:
    void valueEdited(double value);
    void editStarted();
    void editFinished();
    void resetRequested();

private:
    void placeKnob();
    void showReadout();

    SliderOptions options_;
    int positions_;
    double value_;
    std::optional<double> displayValue_;
    QLabel* title_ = nullptr;
    QLabel* caption_ = nullptr;
    PanelSlider* slider_;
    SliderReadout* readout_ = nullptr;
    QPushButton* reset_ = nullptr;
};

}  // namespace zelvo::controls
