#include "model/LayerAnimation.h"

namespace zelvo {
namespace {

using AnimationType = LayerAnimation::AnimationType;
using EasingType = LayerAnimation::EasingType;

constexpr EnumCase<AnimationType> kAnimationTypes[] = {
    {AnimationType::fade, "Fade"},
    {AnimationType::slideLeft, "Slide Left"},
    {AnimationType::slideRight, "Slide Right"},
    {AnimationType::slideUp, "Slide Up"},
    {AnimationType::slideDown, "Slide Down"},
    {AnimationType::scale, "Scale"},
    {AnimationType::rotate, "Rotate"},
    {AnimationType::tilt, "Tilt In"},
    {AnimationType::bounce, "Bounce"},
};

constexpr EnumCase<EasingType> kEasingTypes[] = {
    {EasingType::linear, "Linear"},    {EasingType::easeIn, "Ease In"},
    {EasingType::easeOut, "Ease Out"}, {EasingType::easeInOut, "Ease In/Out"},
    {EasingType::spring, "Spring"},
};

constexpr auto kAnimationKeys = [](auto& io, auto& a) {
    io("isEnabled", a.isEnabled);
    io("type", a.type);
    io("duration", a.duration);
    io("delay", a.delay);
    io("easing", a.easing);
};

}  // namespace

const EnumTable<AnimationType>& enumTable(AnimationType) {
    static constexpr EnumTable<AnimationType> table{"AnimationType", kAnimationTypes};
    return table;
}

const EnumTable<EasingType>& enumTable(EasingType) {
    static constexpr EnumTable<EasingType> table{"EasingType", kEasingTypes};
    return table;
}

void encode(Json& out, const LayerAnimation& a) { encodeRecord(out, a, kAnimationKeys); }
void decode(const Json& in, LayerAnimation& a) { decodeRecord(in, a, DecoderKind::strict, kAnimationKeys); }

}  // namespace zelvo
