#pragma once
// For the X11 capture backend and the overlays' X11 code: an xcb connection with the atoms and
// extensions the capture code uses, owning handles for xcb's C objects, and small property readers.
// Thread: one connection per user thread (the content queries on the caller's, one per stream).

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::x11 {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// Replies and errors of xcb are malloc'd blocks.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Atoms {
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowType = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t rootPixmap = XCB_ATOM_NONE;                // _XROOTPMAP_ID, set by wallpaper tools
    std::vector<std::pair<xcb_atom_t, int>> windowTypes;  // atom -> WindowLayer as int
};

class Connection {
public:
    // Throws a CaptureError (DisplayUnavailable) when the display cannot be opened.
    explicit Connection(const std::string& displayName);

    xcb_connection_t* get() const { return connection_.get(); }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    const Atoms& atoms() const { return atoms_; }
    bool hasShm() const { return hasShm_; }
    bool hasComposite() const { return hasComposite_; }
    bool hasXFixes() const { return hasXFixes_; }
    bool hasRandrMonitors() const { return hasRandrMonitors_; }
    bool hasError() const { return xcb_connection_has_error(get()) != 0; }

    // Bits per pixel of images of `depth` in ZPixmap format (0 when the server has none).
    int bitsPerPixel(std::uint8_t depth) const;

    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type) const;
    std::optional<std::string> text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    std::string atomName(xcb_atom_t atom) const;

private:
    xcb_atom_t intern(const char* name) const;

    ConnectionPtr connection_;
    const xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    Atoms atoms_;
    bool hasShm_ = false;
    bool hasComposite_ = false;
    bool hasXFixes_ = false;
    bool hasRandrMonitors_ = false;
};

// Whether `window`, a child of the root, shows a client of one of `processIDs`: by its
// _NET_WM_PID (`netWmPid`), or that of a client one level down inside a window manager's frame.
bool windowOfProcesses(xcb_connection_t* connection, xcb_atom_t netWmPid, xcb_window_t window,
                       const std::vector<std::int64_t>& processIDs);

// A shared-memory segment attached to the X server, readable by us. Removed on destruction.
class ShmSegment {
public:
    // Throws a CaptureError when the segment cannot be made or attached.
    ShmSegment(xcb_connection_t* connection, std::size_t size);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    xcb_shm_seg_t id() const { return segment_; }
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* data() { return data_; }

private:
    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_;
};

// A window pixmap named through Composite, freed on destruction.
class NamedPixmap {
public:
    NamedPixmap(xcb_connection_t* connection, xcb_window_t window);
    ~NamedPixmap();
    NamedPixmap(const NamedPixmap&) = delete;
    NamedPixmap& operator=(const NamedPixmap&) = delete;
    // False when the window is not viewable (nothing to name).
    bool isValid() const { return valid_; }
    xcb_pixmap_t id() const { return pixmap_; }

private:
    xcb_connection_t* connection_;
    xcb_pixmap_t pixmap_ = 0;
    bool valid_ = false;
};

}  // namespace zelvo::x11
