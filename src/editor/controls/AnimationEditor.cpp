#include "editor/controls/AnimationEditor.h"

#include "editor/controls/InspectorRow.h"
#include "editor/controls/MenuPicker.h"
#include "editor/controls/ValueSlider.h"

#include <QtWidgets/QVBoxLayout>

namespace zelvo::controls {
namespace {

template <class E>
QStringList caseTitles() {
    QStringList titles;
    for (const auto& entry : enumTable(E{}).cases)
        titles << QString::fromUtf8(entry.raw.data(), static_cast<qsizetype>(entry.raw.size()));
    return titles;
}

template <class E>
int caseIndex(E value) {
    const auto& cases = enumTable(E{}).cases;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].value == value) return static_cast<int>(i);
    return 0;
}

template <class E>
E caseAt(int index, E fallback) {
    const auto& cases = enumTable(E{}).cases;
    return index >= 0 && static_cast<std::size_t>(index) < cases.size() ? cases[static_cast<std::size_t>(index)].value
                                                                         : fallback;
}

}  // namespace

AnimationEditor::AnimationEditor(QWidget* parent)
    : QWidget(parent),
      body_(new QWidget(this)),
      type_(new MenuPicker(caseTitles<LayerAnimation::AnimationType>(), {}, body_)),
      duration_(new ValueSlider(SliderOptions::stepped(0.1, 3.0, 0.05, QStringLiteral("%.2fs")), body_)),
      delay_(new ValueSlider(SliderOptions::stepped(0, 2, 0.05, QStringLiteral("%.2fs")), body_)),
      easing_(new MenuPicker(caseTitles<LayerAnimation::EasingType>(), QStringLiteral("Easing"), body_)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(type_);
    column->addWidget(new InspectorRow(QStringLiteral("Duration"), duration_, body_));
    column->addWidget(new InspectorRow(QStringLiteral("Delay"), delay_, body_));
    easing_->setLabelWidth(InspectorRow::kLabelWidth);
    column->addWidget(easing_);
    setAnimation(animation_);

    connect(type_, &MenuPicker::indexChosen, this, [this](int index) {
        edit([index](LayerAnimation& a) { a.type = caseAt(index, a.type); });
    });
    connect(easing_, &MenuPicker::indexChosen, this, [this](int index) {
        edit([index](LayerAnimation& a) { a.easing = caseAt(index, a.easing); });
    });
    connect(duration_, &ValueSlider::valueEdited, this, [this](double value) {
        edit([value](LayerAnimation& a) { a.duration = value; });
    });
    connect(delay_, &ValueSlider::valueEdited, this, [this](double value) {
        edit([value](LayerAnimation& a) { a.delay = value; });
    });
    for (ValueSlider* slider : {duration_, delay_}) {
        connect(slider, &ValueSlider::editStarted, this, &AnimationEditor::editStarted);
        connect(slider, &ValueSlider::editFinished, this, &AnimationEditor::editFinished);
    }
}

void AnimationEditor::setAnimation(const LayerAnimation& animation) {
    animation_ = animation;
    type_->setCurrentIndex(caseIndex(animation.type));
    duration_->setValue(animation.duration);
    delay_->setValue(animation.delay);
    easing_->setCurrentIndex(caseIndex(animation.easing));
    body_->setVisible(animation.isEnabled);
}

bool AnimationEditor::showsControls() const { return body_->isVisibleTo(this); }

void AnimationEditor::edit(const std::function<void(LayerAnimation&)>& change) {
    change(animation_);
    emit animationEdited(animation_);
}

}  // namespace zelvo::controls
