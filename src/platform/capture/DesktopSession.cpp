#include "platform/capture/DesktopSession.h"

#include <cstdlib>

namespace zelvo {

DesktopSession detectDesktopSession(const std::function<std::optional<std::string>(const char*)>& variable) {
    const auto display = variable("WAYLAND_DISPLAY");
    if (display && !display->empty()) return DesktopSession::Wayland;
    return variable("XDG_SESSION_TYPE") == std::optional<std::string>("wayland") ? DesktopSession::Wayland
                                                                                 : DesktopSession::X11;
}

DesktopSession detectDesktopSession() {
    return detectDesktopSession([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

}  // namespace zelvo
