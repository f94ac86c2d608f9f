#pragma once
// A slider row dragged as a person does: one press, the moves, one release. Tests only.

#include <QtWidgets/QSlider>

#include <vector>

#include "editor/controls/ValueSlider.h"

namespace zelvo::testing {

// `positions` are fractions of the slider's travel, 0 to 1.
inline void drag(controls::ValueSlider* row, const std::vector<double>& positions) {
    QSlider* slider = row->slider();
    slider->setSliderDown(true);
    for (double p : positions) slider->setValue(static_cast<int>(p * controls::SliderOptions::kResolution));
    slider->setSliderDown(false);
}

}  // namespace zelvo::testing
