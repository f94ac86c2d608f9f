#pragma once
// Part of the Wayland backend: the client of the desktop portal's screen-cast interface
// (org.freedesktop.portal.ScreenCast) over D-Bus. One start makes a session, selects the sources
// (the portal's own dialog chooses a monitor or a window, or a restore token chooses without
// asking), starts it and opens the PipeWire remote that carries its streams.
// Thread: any thread that Qt knows (a worker of Qt's pool); a start waits there, in a local event
// loop, for the portal's answers. Needs a QCoreApplication.

#include "platform/core/Geometry.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::wayland {

// The portal's bit values.
enum class PortalSourceType : std::uint32_t { Monitor = 1, Window = 2 };
enum class PortalCursorMode : std::uint32_t { Hidden = 1, Embedded = 2, Metadata = 4 };

struct PortalStreamInfo {
    std::uint32_t nodeID = 0;
    std::optional<Point> position;  // logical pixels of the compositor (monitors only)
    std::optional<Size> size;
    std::uint32_t sourceType = 0;
};

struct PortalScreenCast {
    std::string sessionHandle;  // an object path; close() ends the session and its streams
    int pipewireFd = -1;        // owned by the caller
    std::vector<PortalStreamInfo> streams;
    std::string restoreToken;  // empty when the portal gave none
};

struct PortalRequest {
    PortalSourceType source = PortalSourceType::Monitor;
    bool showCursor = false;    // the pointer drawn into the picture
    std::string restoreToken;   // from an earlier start of the same source; empty asks
};

struct PortalAbilities {
    std::uint32_t version = 0;
    std::uint32_t sourceTypes = 0;  // PortalSourceType bits
    std::uint32_t cursorModes = 0;  // PortalCursorMode bits
};

class ScreenCastPortal {
public:
    // `busAddress` empty: the session bus. `answerTimeout` bounds each wait for the portal (the
    // user's choice in its dialog included).
    ScreenCastPortal(std::string busAddress, std::chrono::milliseconds answerTimeout);

    // None when no portal with a screen-cast interface answers.
    std::optional<PortalAbilities> abilities() const;
    // The cursor mode for a request: in the picture when asked and offered, else as metadata when
    // offered, else hidden.
    static PortalCursorMode cursorModeFor(const PortalAbilities& abilities, bool showCursor);

    // Throws a CaptureError: ScreenAccessDenied when the user or the system refused,
    // ScreenCastUnavailable when the portal is missing, fails or does not answer in time.
    PortalScreenCast start(const PortalRequest& request) const;
    // Ends a session; does not wait for the portal.
    void close(const std::string& sessionHandle) const;

private:
    std::string busAddress_;
    std::chrono::milliseconds answerTimeout_;
};

}  // namespace zelvo::wayland
