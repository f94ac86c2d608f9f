#pragma once
// Private to the X11 backend: leaves chosen processes' windows out of a screen grab. X11 has no
// capture filter, so with Composite keeping every top-level window's pixels off screen, the areas
// our windows cover are painted again from the windows beneath them, bottom to top, over the
// desktop background. Cost grows with the area of the excluded windows, not with the screen.
// Thread: the stream's grab thread, on the stream's own connection.

#include "platform/capture/X11Connection.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zelvo::x11 {

class ExclusionCompositor {
public:
    // Redirects the root's children (automatic, so the screen still shows them) and watches the
    // window stack. Without Composite it does nothing.
    ExclusionCompositor(const Connection& connection, std::vector<std::int64_t> excludedProcessIDs);
    ~ExclusionCompositor();
    ExclusionCompositor(const ExclusionCompositor&) = delete;
    ExclusionCompositor& operator=(const ExclusionCompositor&) = delete;

    // Tells it about an event of the connection (the stack is re-read when windows change).
    void noteEvent(const xcb_generic_event_t& event);
    // `image` holds the root's pixels of the area (x, y, width, height), 4 bytes a pixel.
    void apply(std::uint8_t* image, std::size_t stride, int x, int y, int width, int height);

private:
    struct TopLevel {
        xcb_window_t window = 0;
        int x = 0, y = 0, width = 0, height = 0;  // outer rectangle, border included
        std::uint8_t depth = 0;
        bool excluded = false;
    };

    void refresh();
    bool isExcluded(xcb_window_t window);
    void paintBackground(std::vector<std::uint32_t>& patch, int x, int y, int width, int height);

    const Connection& connection_;
    std::vector<std::int64_t> excluded_;
    bool active_ = false;
    bool dirty_ = true;
    std::vector<TopLevel> stack_;  // viewable windows, bottom to top
    std::unordered_map<xcb_window_t, bool> ownership_;
    xcb_pixmap_t background_ = XCB_NONE;
};

}  // namespace zelvo::x11
