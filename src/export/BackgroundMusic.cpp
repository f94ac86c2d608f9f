#include "export/BackgroundMusic.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

std::optional<MusicWindow> musicWindow(double trimStart, double trimEnd, double fileDuration) {
    if (!std::isfinite(fileDuration) || !(fileDuration > 0)) return std::nullopt;
    MusicWindow window;
    window.start = std::isfinite(trimStart) ? std::clamp(trimStart, 0.0, fileDuration) : 0;
    window.end = (trimEnd > 0 && std::isfinite(trimEnd)) ? std::min(trimEnd, fileDuration) : fileDuration;
    if (!(window.length() >= 1.0 / MediaTime::kDefaultTimescale)) return std::nullopt;
    return window;
}

std::vector<ClipInsertion> musicFill(const MusicWindow& window, const MediaTime& totalDuration) {
    std::vector<ClipInsertion> copies;
    const MediaTime start = MediaTime::fromSeconds(window.start);
    MediaTime position = MediaTime::zero();
    while (position < totalDuration) {
        const double remaining = (totalDuration - position).seconds();
        const MediaTime segment =
            MediaTime::fromSeconds(remaining < window.length() ? remaining : window.length());
        if (!(segment > MediaTime::zero())) break;
        copies.push_back({{start, segment}, position, std::nullopt});
        position += segment;
    }
    return copies;
}

}  // namespace zelvo
