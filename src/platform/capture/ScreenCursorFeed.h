#pragma once
// The latest pointer position that a screen stream reported with its frames (a Wayland session's
// cursor metadata), for the pointer sampler of a session where the pointer cannot be queried.
// Thread: updated on a stream's thread, read on any; one lock.

#include "platform/core/Geometry.h"
#include "platform/core/MediaTime.h"

#include <mutex>
#include <optional>

namespace zelvo {

struct CursorPosition {
    Point location;  // points, global coordinates with the origin at the screen's top-left
    MediaTime time;  // host clock, when the stream reported it
    bool visible = true;
};

class ScreenCursorFeed {
public:
    void update(const CursorPosition& position) {
        std::lock_guard lock(mutex_);
        latest_ = position;
    }
    std::optional<CursorPosition> latest() const {
        std::lock_guard lock(mutex_);
        return latest_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<CursorPosition> latest_;
};

}  // namespace zelvo
