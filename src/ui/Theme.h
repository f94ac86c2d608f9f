#pragma once
// The program's fixed colours: brand, surface and text greys of the dark interface, one colour per
// kind of timeline track, and the named gradients and solid colours offered as backgrounds. Plain
// constants, usable on any thread.

#include <QtGui/QColor>
#include <QtGui/QPalette>

#include <array>
#include <string_view>

namespace zelvo {

struct GradientPreset {
    std::string_view name;
    std::array<QColor, 2> colors;  // start, end
};

struct ColorPreset {
    std::string_view name;
    QColor color;
};

struct Theme {
    static QColor brandPrimary();
    static QColor surfaceBase();
    static QColor surfacePrimary();
    static QColor surfaceSecondary();
    static QColor surfaceTertiary();
    static QColor surfaceElevated();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textTertiary();
    // Text and symbols of actions that delete.
    static QColor destructive();
    // The dark interface as a widget palette, for the standard dialogs and message boxes.
    static QPalette palette();

    static QColor trackScreen();
    static QColor trackCamera();
    static QColor trackMic();
    static QColor trackBgAudio();
    static QColor trackTranscript();
    static QColor trackCursor();
    static QColor trackLogo();
    static QColor trackOverlays();
    static QColor trackDrawing();
    // The timeline's marks: a disabled clip, the active view keyframe, right and double clicks.
    static QColor inactiveFill();
    static QColor keyframeActive();
    static QColor rightClickMark();
    static QColor doubleClickMark();

    // In the order the background choosers show them; names are the swatches' identities.
    static const std::array<GradientPreset, 8>& gradientPresets();
    static const std::array<ColorPreset, 12>& colorPresets();
};

}  // namespace zelvo
