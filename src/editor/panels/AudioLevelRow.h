#pragma once
// A sound level row of the Audio panel: the kit's slider with a symbol before the track and either
// the level as a percentage (rounded, at the trailing edge of a 40 px box) or a second symbol after
// it. Main thread.

#include <QtCore/QString>

class QWidget;

namespace zelvo {

namespace controls {
class ValueSlider;
}

inline constexpr int kAudioPercentWidth = 40;

// With `trailingSymbol` empty the percentage shows after the slider.
controls::ValueSlider* audioLevelRow(const QString& symbol, double lower, double upper, const QString& trailingSymbol,
                                     QWidget* parent);
// The level as a whole percentage, rounded to the nearest ("150%").
QString audioPercent(double gain);

}  // namespace zelvo
