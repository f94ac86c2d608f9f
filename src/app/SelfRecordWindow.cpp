#include "app/SelfRecordWindow.h"

namespace zelvo {

std::optional<CaptureWindow> selfRecordWindow(const std::vector<CaptureWindow>& windows,
                                              const OwnApplication& own) {
    for (const CaptureWindow& window : windows) {
        if (!window.owningApplication) continue;
        if (window.isOnScreen && own.owns(window)) return window;
    }
    return std::nullopt;
}

}  // namespace zelvo
