#pragma once
// The X11 backend of ScreenCapture (xcb: RandR, EWMH, MIT-SHM, Composite, XFixes).

#include "platform/capture/ScreenCapture.h"

#include <memory>
#include <string>

namespace zelvo {

// `displayName` as for XOpenDisplay; empty uses $DISPLAY. Connects lazily, on first use.
std::unique_ptr<ScreenCapture> makeScreenCaptureX11(std::string displayName = {});

}  // namespace zelvo
