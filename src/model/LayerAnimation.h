#pragma once
// One entrance or exit animation of a layer. Plain value, usable on any thread.

#include "model/Coding.h"

namespace zelvo {

struct LayerAnimation {
    enum class AnimationType { fade, slideLeft, slideRight, slideUp, slideDown, scale, rotate, tilt, bounce };
    // Also the easing of the cursor's click zoom.
    enum class EasingType { linear, easeIn, easeOut, easeInOut, spring };

    bool isEnabled = false;
    AnimationType type = AnimationType::fade;
    double duration = 0.5;  // seconds
    double delay = 0;       // seconds
    EasingType easing = EasingType::easeInOut;

    bool operator==(const LayerAnimation&) const = default;
};

const EnumTable<LayerAnimation::AnimationType>& enumTable(LayerAnimation::AnimationType);
const EnumTable<LayerAnimation::EasingType>& enumTable(LayerAnimation::EasingType);

void encode(Json& out, const LayerAnimation& value);
void decode(const Json& in, LayerAnimation& value);

}  // namespace zelvo
