#include "model/ViewKeyframe.h"

namespace zelvo {
namespace {

using ViewEasing = ViewKeyframe::ViewEasing;

constexpr EnumCase<ViewEasing> kEasings[] = {
    {ViewEasing::linear, "Linear"},    {ViewEasing::easeIn, "Ease In"},
    {ViewEasing::easeOut, "Ease Out"}, {ViewEasing::easeInOut, "Ease In/Out"},
    {ViewEasing::spring, "Spring"},
};

constexpr auto kStateKeys = [](auto& io, auto& s) {
    io("position", s.position);
    io("size", s.size);
    io("cornerRadius", s.cornerRadius);
    io("isVisible", s.isVisible);
    io("opacity", s.opacity);
    io("mask", s.mask);
};

constexpr auto kKeyframeKeys = [](auto& io, auto& k) {
    io("id", k.id);
    io("time", k.time);
    io("name", k.name);
    io("layerStates", k.layerStates);
    io("transitionDuration", k.transitionDuration);
    io("easing", k.easing);
};

}  // namespace

const EnumTable<ViewEasing>& enumTable(ViewEasing) {
    static constexpr EnumTable<ViewEasing> table{"ViewEasing", kEasings};
    return table;
}

void encode(Json& out, const ViewKeyframe::LayerState& s) { encodeRecord(out, s, kStateKeys); }
void decode(const Json& in, ViewKeyframe::LayerState& s) {
    decodeRecord(in, s, DecoderKind::strict, kStateKeys);
}
void encode(Json& out, const ViewKeyframe& k) { encodeRecord(out, k, kKeyframeKeys); }
void decode(const Json& in, ViewKeyframe& k) { decodeRecord(in, k, DecoderKind::strict, kKeyframeKeys); }

}  // namespace zelvo
