#pragma once
// The Instant layout as the user arranges it: read from and written to the stored preferences, the
// preview canvas's size, and the bubble's drag and resize arithmetic. Plain values and pure
// functions, except the readers and writers of the preferences store.
// Thread: main thread (the store).

#include "model/BackgroundSettings.h"
#include "model/CursorSettings.h"
#include "model/MaskShape.h"
#include "platform/core/Geometry.h"
#include "recording/InstantCompositionBuilder.h"
#include "state/AppPhase.h"

#include <string_view>

namespace zelvo {

class EditorPreferences;

inline constexpr std::string_view kInstantDefaultConfiguredKey = "editor.prefs.instantDefaultConfigured";
inline constexpr double kDefaultCameraCornerFraction = 0.45;
inline constexpr double kMinCameraSize = 0.1;
inline constexpr double kMaxCameraSize = 0.6;
inline constexpr double kMaxCameraCornerFraction = 0.5;

struct InstantLayout {
    BackgroundSettings background;
    MaskShape cameraMask{MaskShape::Kind::circle};
    double cameraCornerFraction = 0.22;
    double cameraSize = 0.25;
    Point cameraPos{0.16, 0.84};  // the bubble's centre, fractions of the canvas, top-left origin
    bool clickHighlight = false;
    bool containerShadow = true;
    bool cameraShadow = true;
};

// The stored layout; `cursor` gives the click highlight. A stored corner radius above 0 reads back
// capped at 0.5, any other as 0.45; a stored bubble outside the controls' ranges is brought into them.
InstantLayout loadInstantLayout(const EditorPreferences& prefs, const CursorSettings& cursor);
// Mask, corner fraction and the bubble's place and size. The editor's camera padding is kept.
void persistInstantCamera(const EditorPreferences& prefs, const InstantLayout& layout);
// What a take's composition is built from.
InstantPreferences loadInstantPreferences(const EditorPreferences& prefs);
// What a take with `layout` is built from, its camera where the layout puts it and `cameraPadding`
// (negative: none stored) around it; no content kind.
InstantPreferences instantPreferences(const InstantLayout& layout, double cameraPadding);

// The preview canvas for a screen area of `area` and a recording of width / height `aspect`.
Size instantPreviewSize(Size area, double aspect);
// The bubble's centre for the pointer at `pointer` on a canvas of `canvas`.
Point draggedBubbleCenter(Point pointer, Size canvas);
// The bubble's height fraction for the resize handle at `pointer` around `center`, the mask's width
// factor `factor` and a canvas `canvasHeight` high.
double resizedBubbleSize(Point pointer, Point center, double factor, double canvasHeight);
// Whether the mask offers a corner radius.
bool maskHasCornerRadius(const MaskShape& mask);

// Where Cancel, Back and Save Default lead: the phase to return to when editing the default,
// else the recording setup.
AppPhase instantSetupExitPhase(bool editingDefault, const AppPhase& returnPhase);

}  // namespace zelvo
