#include "export/RenderFrame.h"

#include "export/ExportError.h"

#include <cmath>
#include <numeric>

namespace zelvo {

namespace {

constexpr double kMinFrameRate = 1;
constexpr double kMaxFrameRate = 240;

}  // namespace

MediaTime frameDuration(double frameRate) {
    if (!std::isfinite(frameRate) || frameRate < kMinFrameRate || frameRate > kMaxFrameRate) {
        throw makeExportError(ExportError::invalidFrameRate);
    }
    const double whole = std::round(frameRate);
    if (std::abs(frameRate - whole) < 1e-9) return MediaTime(1, static_cast<std::int32_t>(whole));

    // The NTSC family: 24000/1001, 30000/1001, 60000/1001 ... given as 23.976, 29.97, 59.94.
    const double ntscBase = std::round(frameRate * 1.001);
    if (std::abs(frameRate - ntscBase * 1000.0 / 1001.0) < 0.005) {
        return MediaTime(1001, static_cast<std::int32_t>(ntscBase * 1000));
    }
    // Anything else exactly to a thousandth of a frame per second.
    const auto milli = static_cast<std::int64_t>(std::llround(frameRate * 1000));
    const std::int64_t divisor = std::gcd(milli, std::int64_t{1000});
    return MediaTime(1000 / divisor, static_cast<std::int32_t>(milli / divisor));
}

Size renderSize(const VideoResolution& resolution) {
    const std::int64_t width = resolution.width & ~std::int64_t{1};
    const std::int64_t height = resolution.height & ~std::int64_t{1};
    if (width < 2 || height < 2) throw makeExportError(ExportError::invalidResolution);
    return {static_cast<double>(width), static_cast<double>(height)};
}

double exportLength(double timelineDuration, const std::vector<std::optional<double>>& probedDurations) {
    if (timelineDuration > 0 && std::isfinite(timelineDuration)) return timelineDuration;
    // A timeline length that is not a number must not hide the files' own lengths.
    double length = std::isnan(timelineDuration) ? 0 : timelineDuration;
    for (const auto& probed : probedDurations) {
        if (probed && std::isfinite(*probed) && *probed >= length) length = *probed;
    }
    return length;
}

MediaTime totalDuration(double exportLength) { return MediaTime::fromSeconds(exportLength); }

}  // namespace zelvo
