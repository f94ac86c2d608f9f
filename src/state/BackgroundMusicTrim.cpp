#include "state/BackgroundMusicTrim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zelvo {
namespace {

bool drawable(double x, double width, double fraction, double duration) {
    return std::isfinite(x) && std::isfinite(width) && width > 0 && std::isfinite(fraction) &&
           std::isfinite(duration);
}

// Without a player a drag stores 0, whatever the fraction.
double seconds(double fraction, double duration) { return duration > 0 ? fraction * duration : 0; }

}  // namespace

std::optional<double> BackgroundMusicTrim::draggedStart(double x, double width, double endFraction, double duration) {
    if (!drawable(x, width, endFraction, duration)) return std::nullopt;
    const double f = std::max(std::min(endFraction - kMinimumGap, x / width), 0.0);
    return seconds(f, duration);
}

std::optional<double> BackgroundMusicTrim::draggedEnd(double x, double width, double startFraction, double duration) {
    if (!drawable(x, width, startFraction, duration)) return std::nullopt;
    const double f = std::max(std::min(1.0, x / width), startFraction + kMinimumGap);
    return seconds(f, duration);
}

std::string BackgroundMusicTrim::formatTime(double seconds) {
    if (!std::isfinite(seconds)) return "0:00";
    // Beyond a few thousand years of minutes nothing is meaningful; keep the conversion defined.
    const double limit = 1e15;
    const auto whole = static_cast<std::int64_t>(std::clamp(std::trunc(seconds), -limit, limit));
    const std::int64_t magnitude = whole < 0 ? -whole : whole;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld:%02lld", whole < 0 ? "-" : "", static_cast<long long>(magnitude / 60),
                  static_cast<long long>(magnitude % 60));
    return text;
}

}  // namespace zelvo
