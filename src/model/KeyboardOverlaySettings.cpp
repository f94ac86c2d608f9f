#include "model/KeyboardOverlaySettings.h"

namespace zelvo {
namespace {

using OverlayStyle = KeyboardOverlaySettings::OverlayStyle;
using OverlayPosition = KeyboardOverlaySettings::OverlayPosition;

constexpr EnumCase<OverlayStyle> kStyles[] = {
    {OverlayStyle::floating, "Floating"},
    {OverlayStyle::pill, "Pill"},
    {OverlayStyle::minimal, "Minimal"},
};

constexpr EnumCase<OverlayPosition> kPositions[] = {
    {OverlayPosition::bottomCenter, "Bottom"},
    {OverlayPosition::bottomLeft, "Bottom Left"},
    {OverlayPosition::bottomRight, "Bottom Right"},
    {OverlayPosition::topCenter, "Top"},
};

constexpr auto kKeyboardKeys = [](auto& io, auto& k) {
    io("isEnabled", k.isEnabled);
    io("showRegularKeys", k.showRegularKeys);
    io("showModifierKeys", k.showModifierKeys);
    io("showShortcuts", k.showShortcuts);
    io("style", k.style);
    io("position", k.position);
    io("fontSize", k.fontSize);
    io("opacity", k.opacity);
    io("backgroundColor", k.backgroundColor);
    io("textColor", k.textColor);
    io("displayDuration", k.displayDuration);
};

}  // namespace

const EnumTable<OverlayStyle>& enumTable(OverlayStyle) {
    static constexpr EnumTable<OverlayStyle> table{"OverlayStyle", kStyles};
    return table;
}
const EnumTable<OverlayPosition>& enumTable(OverlayPosition) {
    static constexpr EnumTable<OverlayPosition> table{"OverlayPosition", kPositions};
    return table;
}

void encode(Json& out, const KeyboardOverlaySettings& k) { encodeRecord(out, k, kKeyboardKeys); }
void decode(const Json& in, KeyboardOverlaySettings& k) {
    decodeRecord(in, k, DecoderKind::strict, kKeyboardKeys);
}

}  // namespace zelvo
