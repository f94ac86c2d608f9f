#pragma once
// The controls of one entrance or exit animation: the type menu, the "Duration" and "Delay" sliders
// and the "Easing" menu, shown only while the animation is on (the host's header switch turns it
// on). Each control changes only its own field and reports the whole record; the host stores it.
// Main thread.

#include "model/LayerAnimation.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace zelvo::controls {

class MenuPicker;
class ValueSlider;

class AnimationEditor final : public QWidget {
    Q_OBJECT
public:
    explicit AnimationEditor(QWidget* parent = nullptr);
    const LayerAnimation& animation() const { return animation_; }
    void setAnimation(const LayerAnimation& animation);  // no signal
    MenuPicker* typeMenu() const { return type_; }
    ValueSlider* durationSlider() const { return duration_; }
    ValueSlider* delaySlider() const { return delay_; }
    MenuPicker* easingMenu() const { return easing_; }
    // Whether the controls show (the animation is on).
    bool showsControls() const;

signals:
    void animationEdited(const zelvo::LayerAnimation& animation);
    void editStarted();
    void editFinished();

private:
    void edit(const std::function<void(LayerAnimation&)>& change);

    LayerAnimation animation_;
    QWidget* body_;
    MenuPicker* type_;
    ValueSlider* duration_;
    ValueSlider* delay_;
    MenuPicker* easing_;
};

}  // namespace zelvo::controls
