#pragma once
// Private to the X11 backend: leaves chosen processes' windows out of a screen grab. X11 has no
// capture filter, so with Composite keeping every top-level window's pixels off screen, the areas
// our windows cover are painted again from the windows beneath them, bottom to top, over the
// desktop background. Cost grows with the area of the excluded windows, not with the screen.
// The background is the wallpaper's pixmap where a desktop publishes one (_XROOTPMAP_ID); else,
// with no compositing manager drawing the desktop, the root window's own background, read through
// a window of ours beneath all others that takes it over (a solid colour or a tile, as xsetroot
// sets); where neither can be read (a root without a background, a compositing manager's own
// desktop), what was last captured there before our window covered it, or the colour around it
// for what was never seen.
// Thread: the stream's grab thread, on the stream's own connection.

#include "platform/capture/X11Connection.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zelvo::x11 {

class ExclusionCompositor {
public:
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
        bool operator==(const Area&) const = default;
    };

    // Redirects the root's children (automatic, so the screen still shows them) and watches the
    // window stack. Without Composite it does nothing. Without `readRootBackground` the root's own
    // background is never read, as on a server where it cannot be (tests use it).
    ExclusionCompositor(const Connection& connection, std::vector<std::int64_t> excludedProcessIDs,
                        bool readRootBackground = true);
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
    // Fills `patch` with the background of `area`; `known` says which pixels could be read.
    void paintBackground(std::vector<std::uint32_t>& patch, std::vector<std::uint8_t>& known, const Area& area);
    bool readWallpaper(std::vector<std::uint32_t>& patch, const Area& area);
    void readRootBackground(std::vector<std::uint32_t>& patch, std::vector<std::uint8_t>& known, const Area& area);
    // The window beneath all others that shows the root's background over `area`.
    void placeReader(const Area& area);
    void dropReader();
    // Fills what the background left unknown from what was captured before, or the area's ring.
    void fillUnknown(std::vector<std::uint32_t>& patch, const std::vector<std::uint8_t>& known, const Area& area,
                     const std::uint8_t* image, std::size_t stride, const Area& grab, const std::vector<Area>& own);
    // Keeps the frame's pixels outside our windows, for later fills.
    void remember(const std::uint8_t* image, std::size_t stride, const Area& grab, const std::vector<Area>& own);

    const Connection& connection_;
    std::vector<std::int64_t> excluded_;
    bool active_ = false;
    bool dirty_ = true;
    std::vector<TopLevel> stack_;  // viewable windows, bottom to top
    std::unordered_map<xcb_window_t, bool> ownership_;
    xcb_pixmap_t background_ = XCB_NONE;

    bool readRoot_ = true;
    xcb_window_t reader_ = XCB_NONE;
    xcb_gcontext_t sentinel_ = XCB_NONE;
    Area readerArea_;
    bool readerTrusted_ = false;  // the last read found the whole background
    bool readerChecked_ = false;  // the first read has shown whether the root has a background
    xcb_atom_t compositingManager_ = XCB_ATOM_NONE;  // the selection a compositing manager holds

    Area memoryArea_;
    std::vector<std::uint32_t> memory_;
    std::vector<std::uint8_t> seen_;
};

}  // namespace zelvo::x11
