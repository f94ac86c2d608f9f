#include "export/SizeEstimate.h"

#include "export/RenderFrame.h"
#include "platform/media/MovieWriter.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

constexpr double kContainerShare = 1.01;  // the index and headers around the media

}  // namespace

double estimatedVideoBitRate(const ExportSettings& settings) {
    const double classRate = static_cast<double>(averageBitRate(settings.videoBitrate));
    // ProRes codes every picture whole: its rate is what it takes, whatever the content.
    if (isProRes(settings.videoBitrate)) return classRate;
    const Size size = renderSize(settings.resolution);
    const double rate = std::isfinite(settings.frameRate) && settings.frameRate > 0 ? settings.frameRate : 0;
    if (!(size.width > 0) || !(size.height > 0) || rate <= 0) return 0;
    const double content = kScreenContentScale * std::pow(size.width * size.height, 0.75) *
                           (1 + rate / kScreenContentRateFrames);
    return std::min(content, classRate);
}

std::int64_t estimatedExportBytes(const ExportSettings& settings, double duration, bool withAudio) {
    if (!std::isfinite(duration) || duration <= 0) return 0;
    double bits = estimatedVideoBitRate(settings);
    if (withAudio) bits += static_cast<double>(AudioSettings{}.bitRate);  // the writer's AAC rate
    return static_cast<std::int64_t>(std::llround(duration * bits / 8 * kContainerShare));
}

}  // namespace zelvo
