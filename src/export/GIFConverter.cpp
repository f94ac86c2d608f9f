#include "export/GIFConverter.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

constexpr double kMaxGifFps = 30;
constexpr double kExportGifFps = 15;
constexpr int kExportGifWidth = 640;

}  // namespace

double GIFConverter::effectiveFps(const Options& options) { return std::min(options.fps, kMaxGifFps); }

int GIFConverter::frameCount(double durationSeconds, const Options& options) {
    const double fps = effectiveFps(options);
    if (!(durationSeconds > 0) || !(fps > 0) || !std::isfinite(durationSeconds)) return 0;
    // Rounded off first so that 4.0 s at 15 frames per second stays 60 frames.
    const double frames = std::round(durationSeconds * fps * 1e6) / 1e6;
    return static_cast<int>(std::ceil(frames));
}

MediaTime GIFConverter::frameTime(int index, const Options& options) {
    return MediaTime::fromSeconds(1.0 / effectiveFps(options) * index);
}

std::vector<int> GIFConverter::frameDelays(int frameCount, const Options& options) {
    std::vector<int> delays;
    const double delay = 100.0 / effectiveFps(options);
    long long written = 0;
    for (int i = 0; i < frameCount; ++i) {
        const auto due = std::llround(delay * (i + 1));
        delays.push_back(static_cast<int>(due - written));
        written = due;
    }
    return delays;
}

GIFConverter::Options gifExportOptions(const ExportSettings& settings) {
    return {std::min(settings.frameRate, kExportGifFps), kExportGifWidth, 0};
}

ExportSettings gifIntermediateSettings(const ExportSettings& settings) {
    ExportSettings copy = settings;
    copy.format = VideoFormat::mp4;
    // MPEG-4 takes no ProRes.
    if (isProRes(copy.videoBitrate)) copy.videoBitrate = VideoBitrate::veryHigh;
    if (copy.resolution.width > kExportGifWidth) {
        const double height = static_cast<double>(kExportGifWidth) /
                              static_cast<double>(copy.resolution.width) *
                              static_cast<double>(copy.resolution.height);
        auto truncated = static_cast<std::int64_t>(height);
        if (truncated % 2 != 0) ++truncated;
        copy.resolution = {kExportGifWidth, truncated};
    }
    copy.frameRate = std::min(copy.frameRate, kExportGifFps);
    return copy;
}

}  // namespace zelvo
