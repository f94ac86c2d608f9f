#include "model/TouchVisualizationSettings.h"

namespace zelvo {
namespace {

constexpr auto kTouchKeys = [](auto& io, auto& t) {
    io("isVisible", t.isVisible);
    io("color", t.color);
    io("fillOpacity", t.fillOpacity);
    io("size", t.size);
    io("strokeWidth", t.strokeWidth);
    io("showRipple", t.showRipple);
    io("trailEnabled", t.trailEnabled);
    io("trailDuration", t.trailDuration);
    io("trailWidth", t.trailWidth);
    io("longPressGrowth", t.longPressGrowth);
};

}  // namespace

void encode(Json& out, const TouchVisualizationSettings& t) { encodeRecord(out, t, kTouchKeys); }
void decode(const Json& in, TouchVisualizationSettings& t) {
    t = {};
    decodeRecord(in, t, DecoderKind::lenient, kTouchKeys);
}

}  // namespace zelvo
