#pragma once
// The kind of desktop session the program runs in, read from its environment at start: the
// capture backends are chosen by it. Thread: any.

#include <functional>
#include <optional>
#include <string>

namespace zelvo {

enum class DesktopSession { X11, Wayland };

// Wayland when WAYLAND_DISPLAY is set and not empty, or XDG_SESSION_TYPE is "wayland"; else X11.
// `variable` gives an environment variable's value, none when it is unset.
DesktopSession detectDesktopSession(const std::function<std::optional<std::string>(const char*)>& variable);
// From the process's environment.
DesktopSession detectDesktopSession();

}  // namespace zelvo
