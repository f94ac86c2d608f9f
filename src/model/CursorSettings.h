#pragma once
// How the recorded cursor is drawn and which click effects apply. Plain value; the editor changes
// it on the main thread, the compositor reads its own copy on any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CodableColor.h"
#include "model/CursorSet.h"
#include "model/LayerAnimation.h"

namespace zelvo {

// The click effects the cursor panel offers; the drawing code also knows "Dot", and any other name
// draws nothing.
inline constexpr std::array<std::string_view, 4> kClickEffectChoices{"None", "Spotlight", "Ripple",
                                                                     "Arrow Flash"};
// The click sounds; "None" or an unknown name plays nothing.
inline constexpr std::array<std::string_view, 5> kClickSoundChoices{"None", "Click", "Clack", "Pop",
                                                                    "Soft Click"};

struct CursorSettings {
    // The cursor styles of the older settings form; only read, to migrate them into cursor sets.
    enum class CursorStyle {
        defaultStyle,
        large,
        circle,
        crosshair,
        focus,
        dot,
        ring,
        outline,
        neon,
        cameraCursor,
        custom
    };

    bool isVisible = true;
    std::string selectedSetID = "macClassic";
    std::vector<CursorSet> customSets;
    bool cameraCursorEnabled = false;
    double scale = 1.2;
    bool alwaysUsePointerCursor = false;
    bool hideIfNotMoving = false;
    double hideIfNotMovingTimeout = 3.0;
    bool loopCursorPosition = false;
    bool clickZoomEnabled = true;
    double clickZoomScale = 1.7;
    double clickZoomDuration = 3.0;
    std::optional<Data> customCursorImageData;
    LayerAnimation::EasingType clickZoomEasing = LayerAnimation::EasingType::easeInOut;
    bool clickZoomShrinkCamera = true;
    double clickZoomCameraShrinkScale = 0.5;
    bool clickHighlightEnabled = false;
    CodableColor clickHighlightColor{1, 1, 0, 0.6};
    double clickHighlightRadius = 30;
    std::string clickEffect = "None";  // see kClickEffectChoices
    std::string clickSound = "None";   // see kClickSoundChoices
    bool cameraCursorHideOnExit = false;
    double cameraCursorSize = 2.5;
    double cameraCursorDistance = 1.4;
    bool touchCursorMode = false;

    // The first custom set with `selectedSetID`, else the built-in one, else "macClassic".
    const CursorSet& activeSet() const;

    bool operator==(const CursorSettings&) const = default;
};

const EnumTable<CursorSettings::CursorStyle>& enumTable(CursorSettings::CursorStyle);

// Lenient: a missing or null key takes the default. The older keys "style", "cursorColor" and
// "strokeColor" are read and migrated into the cursor sets, never written.
void encode(Json& out, const CursorSettings& value);
void decode(const Json& in, CursorSettings& value);

}  // namespace zelvo
