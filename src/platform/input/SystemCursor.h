#pragma once
// The standard pointer shapes, recognised by the cursor's name in the X cursor theme.

#include <string_view>

namespace zelvo {

enum class SystemCursor {
    Arrow,
    IBeam,
    PointingHand,
    OpenHand,
    ClosedHand,
    Crosshair,
    ResizeLeftRight,
    ResizeUpDown,
    NotAllowed,
};

// Arrow for names the table does not know (custom application cursors included).
SystemCursor systemCursorForName(std::string_view name);

}  // namespace zelvo
