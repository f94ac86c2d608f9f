#pragma once
// The windows offered to the user for recording, and the rules that pick them out of what the
// screen offers. Plain values and pure functions, usable on any thread.

#include "platform/capture/ScreenContent.h"
#include "platform/core/Geometry.h"
#include "platform/media/PixelBuffer.h"

#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct WindowInfo {
    std::uint32_t windowID = 0;
    std::string title;
    std::string appName;
    Rect bounds;       // points, global coordinates
    QImage thumbnail;  // half the window's pixel size; null when the snapshot failed
    CaptureWindow scWindow;
};

// This program as the window list sees it: its application id (the instance part of WM_CLASS) and
// its process. Our own windows (bar, camera bubble, drawing panel) are never offered or recorded.
struct OwnApplication {
    static constexpr const char* kApplicationID = "zelvo";

    std::optional<std::string> applicationID;
    std::int64_t processID = 0;

    static OwnApplication current();
    // A window without an owner is ours only when we have no id either.
    bool owns(const CaptureWindow& window) const;
};

// The windows of a snapshot that can be recorded: on screen, titled and not ours, in their order.
std::vector<CaptureWindow> capturableWindows(const std::vector<CaptureWindow>& windows,
                                             const OwnApplication& own);

// Whether the picker offers the window: owned by an application that is not desktop furniture or
// ours, a normal window at least 80 x 50 points, not one of the desktop's backdrop windows.
bool isOfferedWindow(const CaptureWindow& window, const OwnApplication& own);

// The offered windows with their thumbnails, sorted by application name, then title (by code
// point, stable). `snapshot` gives a window's pixels or null.
std::vector<WindowInfo> buildWindowInfos(const std::vector<CaptureWindow>& windows, const OwnApplication& own,
                                         const std::function<PixelBufferRef(std::uint32_t)>& snapshot);

// The image at half its size in each direction (integer division); null for an image under 2 x 2.
QImage halfSizeThumbnail(const PixelBuffer& image);

}  // namespace zelvo
