#include "platform/input/SystemCursor.h"

#include <array>
#include <utility>

namespace zelvo {

namespace {

// Names of the freedesktop cursor spec and their X core-font aliases.
constexpr std::array<std::pair<std::string_view, SystemCursor>, 27> kNames{{
    {"text", SystemCursor::IBeam},
    {"xterm", SystemCursor::IBeam},
    {"ibeam", SystemCursor::IBeam},
    {"vertical-text", SystemCursor::IBeam},
    {"pointer", SystemCursor::PointingHand},
    {"hand", SystemCursor::PointingHand},
    {"hand1", SystemCursor::PointingHand},
    {"hand2", SystemCursor::PointingHand},
    {"pointing_hand", SystemCursor::PointingHand},
    {"grab", SystemCursor::OpenHand},
    {"openhand", SystemCursor::OpenHand},
    {"grabbing", SystemCursor::ClosedHand},
    {"closedhand", SystemCursor::ClosedHand},
    {"fleur", SystemCursor::ClosedHand},
    {"crosshair", SystemCursor::Crosshair},
    {"cross", SystemCursor::Crosshair},
    {"tcross", SystemCursor::Crosshair},
    {"col-resize", SystemCursor::ResizeLeftRight},
    {"ew-resize", SystemCursor::ResizeLeftRight},
    {"sb_h_double_arrow", SystemCursor::ResizeLeftRight},
    {"h_double_arrow", SystemCursor::ResizeLeftRight},
    {"row-resize", SystemCursor::ResizeUpDown},
    {"ns-resize", SystemCursor::ResizeUpDown},
    {"sb_v_double_arrow", SystemCursor::ResizeUpDown},
    {"v_double_arrow", SystemCursor::ResizeUpDown},
    {"not-allowed", SystemCursor::NotAllowed},
    {"crossed_circle", SystemCursor::NotAllowed},
}};

}  // namespace

SystemCursor systemCursorForName(std::string_view name) {
    for (const auto& [entry, cursor] : kNames) {
        if (entry == name) return cursor;
    }
    return SystemCursor::Arrow;
}

}  // namespace zelvo
