#pragma once
// What the editor's right panel shows. Plain value.

#include "model/Coding.h"

namespace zelvo {

enum class RightPanelMode {
    layouts,
    camera,
    cursor,
    touch,
    transcript,
    captions,
    audio,
    settings,
    keys,
    layer
};

// Raw values are the panel titles: "Layouts", "Camera", ...
const EnumTable<RightPanelMode>& enumTable(RightPanelMode);

}  // namespace zelvo
