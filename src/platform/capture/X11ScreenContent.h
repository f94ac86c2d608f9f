#pragma once
// Private to the X11 backend: reading displays (RandR monitors) and windows (EWMH) from a connection.

#include "platform/capture/ScreenContent.h"
#include "platform/capture/X11Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::x11 {

// Pixels per point from the Xft.dpi resource (96 dpi is 1); 1 when the resource is unset.
double readScale(const Connection& connection);
// Monitors of the screen, the primary first; the whole screen as one display without RandR 1.5.
std::vector<CaptureDisplay> readDisplays(const Connection& connection, double scale);
// Client windows, front to back: the window manager's list, or the root's children without one.
std::vector<CaptureWindow> readWindows(const Connection& connection, double scale);
// The display with `id` among the current ones.
std::optional<CaptureDisplay> findDisplay(const Connection& connection, std::uint32_t id);

// The value of "Xft.dpi" in an X resource database text; none when absent or not a number.
std::optional<double> xftDpi(const std::string& resources);
// The monitor's own name ("DELL U2720Q") from its EDID block; none when the block is not EDID or
// names no monitor.
std::optional<std::string> edidMonitorName(const std::vector<std::uint8_t>& edid);

}  // namespace zelvo::x11
