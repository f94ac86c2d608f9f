#include "editor/panels/AudioLevelRow.h"

#include "editor/controls/ValueSlider.h"

#include <cmath>

namespace zelvo {

controls::ValueSlider* audioLevelRow(const QString& symbol, double lower, double upper, const QString& trailingSymbol,
                                     QWidget* parent) {
    controls::SliderOptions options = controls::SliderOptions::continuous(lower, upper, QString()).withoutReset();
    options.leadingSymbol = symbol;
    options.trailingSymbol = trailingSymbol;
    options.spacing = 8;
    options.readout = audioPercent;
    options.readoutWidth = trailingSymbol.isEmpty() ? kAudioPercentWidth : 0;
    return new controls::ValueSlider(options, parent);
}

QString audioPercent(double gain) {
    const double shown = std::isfinite(gain) ? std::round(gain * 100) : 0;
    return QStringLiteral("%1%").arg(static_cast<long long>(shown));
}

}  // namespace zelvo
