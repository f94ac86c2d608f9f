#pragma once
// Whether and how the keys pressed during the recording are shown as badges. Plain value.

#include "model/CodableColor.h"

namespace zelvo {

struct KeyboardOverlaySettings {
    enum class OverlayStyle { floating, pill, minimal };
    enum class OverlayPosition { bottomCenter, bottomLeft, bottomRight, topCenter };

    bool isEnabled = false;
    bool showRegularKeys = true;
    bool showModifierKeys = true;
    bool showShortcuts = true;
    OverlayStyle style = OverlayStyle::pill;
    OverlayPosition position = OverlayPosition::bottomCenter;
    double fontSize = 18;  // points at a frame height of 1080
    double opacity = 1;
    CodableColor backgroundColor{0.08, 0.08, 0.08, 0.82};
    CodableColor textColor{1, 1, 1, 1};
    double displayDuration = 2;  // a press shows while t0 <= t < t0 + displayDuration

    bool operator==(const KeyboardOverlaySettings&) const = default;
};

const EnumTable<KeyboardOverlaySettings::OverlayStyle>& enumTable(KeyboardOverlaySettings::OverlayStyle);
// "Bottom", "Bottom Left", "Bottom Right", "Top".
const EnumTable<KeyboardOverlaySettings::OverlayPosition>& enumTable(
    KeyboardOverlaySettings::OverlayPosition);

// Strict: every key is required.
void encode(Json& out, const KeyboardOverlaySettings& value);
void decode(const Json& in, KeyboardOverlaySettings& value);

}  // namespace zelvo
