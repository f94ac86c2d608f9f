#pragma once
// A person's input on a panel: a click at a control's centre and a slider dragged through
// positions (one press, the moves, one release), each followed by the event-loop turns that the
// panel's refresh waits for. Tests only.

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QSlider>

#include <vector>

namespace zelvo::testing {

inline void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
}

// `positions` in the slider's own units.
inline void dragTo(QSlider* slider, const std::vector<int>& positions) {
    slider->setSliderDown(true);
    for (int p : positions) slider->setValue(p);
    slider->setSliderDown(false);
    settle();
}

}  // namespace zelvo::testing
