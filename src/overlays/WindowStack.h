#pragma once
// The desktop's top-level windows, front to back, with their frames, as the window picker hit-tests
// them. The list is kept in memory and refreshed when the window system reports that windows moved,
// changed size, stacking or visibility, so pointing costs no request to the window system.
// Thread: main thread.

#include "platform/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zelvo::overlays {

struct StackedWindow {
    std::uint32_t windowID = 0;
    Rect frame;  // points, global desktop coordinates

    bool operator==(const StackedWindow&) const = default;
};

class WindowStack {
public:
    virtual ~WindowStack() = default;
    // The windows on screen, front to back.
    virtual const std::vector<StackedWindow>& frontToBack() const = 0;
    // Called after the list changed.
    std::function<void()> onChanged;
};

// The X display's stack (own connection, events through the main loop); none without a display.
std::unique_ptr<WindowStack> makeWindowStackX11(double pixelsPerPoint);

// The frontmost window of `known` under `point`; windows not known (ours among them) are passed over.
std::optional<std::uint32_t> windowAtPoint(const std::vector<StackedWindow>& stack,
                                           const std::unordered_set<std::uint32_t>& known, Point point);
// The live frame of one window, if it is on screen.
std::optional<Rect> currentWindowRect(const std::vector<StackedWindow>& stack, std::uint32_t windowID);

}  // namespace zelvo::overlays
