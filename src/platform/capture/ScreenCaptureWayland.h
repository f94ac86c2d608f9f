#pragma once
// The Wayland backend of ScreenCapture: the displays come from XWayland (where our windows live),
// the pixels from the desktop portal's screen cast and PipeWire. The portal's own dialog chooses
// the monitor or window; its restore token is kept in the settings store per source, so the next
// take of the same source does not ask again. A region is a crop of its monitor's stream. The
// pointer positions of the streams' cursor metadata go to the cursor feed.

#include "platform/capture/ScreenCapture.h"
#include "platform/capture/ScreenCursorFeed.h"

#include <chrono>
#include <memory>
#include <string>

namespace zelvo {

class UserDefaults;

struct WaylandCaptureOptions {
    std::string portalBus;                         // empty: the session bus
    std::shared_ptr<ScreenCursorFeed> cursor;      // none: cursor metadata is not kept
    UserDefaults* settings = nullptr;              // restore tokens; none keeps them for this run only
    std::unique_ptr<ScreenCapture> displays;       // XWayland's displays and scale; required
    std::chrono::milliseconds answerTimeout = std::chrono::minutes(5);  // the user's choice included
};

std::unique_ptr<ScreenCapture> makeScreenCaptureWayland(WaylandCaptureOptions options);

}  // namespace zelvo
