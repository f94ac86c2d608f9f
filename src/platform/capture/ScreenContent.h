#pragma once
// What the screen offers to record, as one snapshot: the displays and the windows. Plain values,
// usable on any thread. Frames and bounds are in points, in global coordinates with the origin at
// the top-left corner of the screen, y growing downwards; pixels = points x scale.

#include "platform/core/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct CaptureDisplay {
    std::uint32_t displayID = 0;  // the RandR output of the monitor (its name atom when it has none)
    std::string name;             // "HDMI-1"
    Rect frame;
    int pixelWidth = 0;
    int pixelHeight = 0;
    double scale = 1;  // pixels per point
    bool isPrimary = false;

    bool operator==(const CaptureDisplay&) const = default;
};

// The program a window belongs to. applicationID plays the part of a bundle identifier (the
// instance part of WM_CLASS), applicationName is the class part; processID is 0 when unknown.
struct CaptureApplication {
    std::string applicationName;
    std::string applicationID;
    std::int64_t processID = 0;

    bool operator==(const CaptureApplication&) const = default;
};

// Normal windows are what a window picker offers; the others are desktop furniture.
enum class WindowLayer { Normal, Desktop, Dock, Overlay };

struct CaptureWindow {
    std::uint32_t windowID = 0;
    std::string title;  // empty when the window has none
    std::optional<CaptureApplication> owningApplication;
    Rect frame;
    bool isOnScreen = false;
    WindowLayer layer = WindowLayer::Normal;

    bool operator==(const CaptureWindow&) const = default;
};

// Where the desktop itself chooses the window (a Wayland session's screen-cast dialog), the content
// lists one window of this number standing for "the window the system's dialog will ask for".
inline constexpr std::uint32_t kWindowChosenBySystem = 0xFFFFFFFEu;

struct ShareableContent {
    std::vector<CaptureDisplay> displays;  // the primary display first
    std::vector<CaptureWindow> windows;    // front to back
};

}  // namespace zelvo
