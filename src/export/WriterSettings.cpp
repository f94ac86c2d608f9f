#include "export/WriterSettings.h"

#include "export/ExportError.h"
#include "export/RenderFrame.h"

#include <array>
#include <cmath>
#include <utility>

namespace zelvo {

namespace {

constexpr std::array<std::pair<VideoFormat, const char*>, 4> kContainers{{
    {VideoFormat::mp4, "mp4"},
    {VideoFormat::mov, "mov"},
    {VideoFormat::m4v, "ipod"},
    {VideoFormat::gif, "mp4"},  // the intermediate movie
}};

constexpr std::array<std::pair<VideoBitrate, const char*>, 7> kProfiles{{
    {VideoBitrate::low, "high"},
    {VideoBitrate::medium, "high"},
    {VideoBitrate::high, "high"},
    {VideoBitrate::veryHigh, "high"},
    {VideoBitrate::proRes422, "lt"},
    {VideoBitrate::proRes422HQ, "hq"},
    {VideoBitrate::proRes4444, "4444"},
}};

template <typename Key, std::size_t N>
const char* lookUp(const std::array<std::pair<Key, const char*>, N>& table, Key key) {
    for (const auto& [k, value] : table) {
        if (k == key) return value;
    }
    return "";
}

}  // namespace

WriterSettings writerSettings(const ExportSettings& settings) {
    frameDuration(settings.frameRate);  // refuses a rate the encoder cannot take
    const Size size = renderSize(settings.resolution);
    WriterSettings writer;
    writer.container = lookUp(kContainers, settings.format);
    writer.codec = isProRes(settings.videoBitrate) ? VideoCodec::proRes : VideoCodec::h264;
    if (writer.codec == VideoCodec::proRes && writer.container != "mov") {
        throw makeExportError(ExportError::cannotCreateSession);
    }
    writer.profile = lookUp(kProfiles, settings.videoBitrate);
    writer.width = static_cast<int>(size.width);
    writer.height = static_cast<int>(size.height);
    writer.averageBitRate = averageBitRate(settings.videoBitrate);
    writer.maxKeyFrameInterval = static_cast<int>(std::ceil(settings.frameRate - 1e-9));
    return writer;
}

}  // namespace zelvo
