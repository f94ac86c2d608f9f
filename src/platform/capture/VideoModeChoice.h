#pragma once
// Private to the video backends: which of a device's modes a request gets.

#include "platform/capture/VideoCapture.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace zelvo {

// The mode of that size, else the one nearest in pixel count; the first (largest) without a request.
inline std::optional<VideoMode> chooseVideoMode(const std::vector<VideoMode>& modes,
                                                const std::optional<VideoMode>& request) {
    if (modes.empty()) return std::nullopt;
    if (!request) return modes.front();
    const VideoMode* best = &modes.front();
    const long long wanted = static_cast<long long>(request->width) * request->height;
    for (const VideoMode& mode : modes) {
        if (mode.width == request->width && mode.height == request->height) return mode;
        const long long area = static_cast<long long>(mode.width) * mode.height;
        const long long bestArea = static_cast<long long>(best->width) * best->height;
        if (std::llabs(area - wanted) < std::llabs(bestArea - wanted)) best = &mode;
    }
    return *best;
}

}  // namespace zelvo
