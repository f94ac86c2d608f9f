#pragma once
// A sound level row of the Audio panel: a symbol, a continuous slider and either the level as a
// percentage (rounded, at the trailing edge of a 40 px box) or a second symbol. It holds only its
// look; the host sets the value and hears the user's changes (the kit's slider signals). Main thread.

#include <QtWidgets/QWidget>

class QLabel;
class QSlider;

namespace zelvo {

namespace controls {
class PanelSlider;
}

class AudioLevelRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResolution = 10000;
    static constexpr int kPercentWidth = 40;

    // With `trailingSymbol` empty the percentage shows after the slider.
    AudioLevelRow(const QString& symbol, double lower, double upper, const QString& trailingSymbol,
                  QWidget* parent = nullptr);
    double value() const { return value_; }
    void setValue(double value);  // no signal
    bool isEditing() const;
    QSlider* slider() const;
    // "150%"; empty with a trailing symbol.
    QString percentText() const;
    // The level as a whole percentage, rounded to the nearest.
    static QString percent(double gain);

signals:
    void valueEdited(double value);
    void editStarted();
    void editFinished();

private:
    double lower_;
    double upper_;
    double value_;
    controls::PanelSlider* slider_;
    QLabel* percent_ = nullptr;
};

}  // namespace zelvo
