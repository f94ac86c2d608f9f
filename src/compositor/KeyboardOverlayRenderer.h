#pragma once
// The row of recent key presses: typed words and shortcuts as fading tokens at a corner of the
// frame. Plain functions the editor canvas calls at preview size too; any thread (fonts need a
// QGuiApplication).

#include "model/CursorEvent.h"
#include "model/KeyboardOverlaySettings.h"
#include "platform/core/Geometry.h"
#include "platform/image/Image.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zelvo {

struct KeyToken {
    std::string text;
    double time = 0;  // when the token's first key was pressed
    bool isShortcut = false;
    bool operator==(const KeyToken&) const = default;
};

// The last four tokens shown at `time`: visible presses within the display duration, typed keys
// gathered into lower-case words, modifiers that belong to a combination dropped.
std::vector<KeyToken> keyboardTokens(std::span<const KeyEvent> events,
                                     const KeyboardOverlaySettings& settings, double time);

// The tokens' badges side by side, 6 px apart, lower edges on one line, the row's top-left at the
// origin, drawn for a frame `frameHeight` px high; `opacity` fades each badge (none: opaque). The
// overlay and the panel's style sample both draw this row.
Image renderKeyRow(std::span<const KeyToken> tokens, const KeyboardOverlaySettings& settings, double frameHeight,
                   const std::function<double(const KeyToken&)>& opacity = {});

// The row placed in frame pixels (top-left origin); empty when nothing shows. `hasCaptions` lifts a
// bottom row above the captions.
Image renderKeyboardOverlay(std::span<const KeyEvent> events, const KeyboardOverlaySettings& settings,
                            bool hasCaptions, double time, Size renderSize);

}  // namespace zelvo
