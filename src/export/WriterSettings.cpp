#include "export/WriterSettings.h"

#include "export/ExportError.h"
#include "export/RenderFrame.h"

#include <array>
#include <cmath>
#include <utility>

namespace zelvo {

namespace {

constexpr std::array<std::pair<VideoFormat, MovieContainer>, 4> kContainers{{
    {VideoFormat::mp4, MovieContainer::Mp4},
    {VideoFormat::mov, MovieContainer::Mov},
    {VideoFormat::m4v, MovieContainer::M4v},
    {VideoFormat::gif, MovieContainer::Mp4},  // the intermediate movie
}};

constexpr std::array<std::pair<VideoBitrate, VideoCodec>, 7> kCodecs{{
    {VideoBitrate::low, VideoCodec::H264},
    {VideoBitrate::medium, VideoCodec::H264},
    {VideoBitrate::high, VideoCodec::H264},
    {VideoBitrate::veryHigh, VideoCodec::H264},
    {VideoBitrate::proRes422, VideoCodec::ProRes422LT},
    {VideoBitrate::proRes422HQ, VideoCodec::ProRes422HQ},
    {VideoBitrate::proRes4444, VideoCodec::ProRes4444},
}};

template <typename Key, typename Value, std::size_t N>
Value lookUp(const std::array<std::pair<Key, Value>, N>& table, Key key) {
    for (const auto& [k, value] : table) {
        if (k == key) return value;
    }
    return table.front().second;
}

}  // namespace

MovieWriterSettings writerSettings(const ExportSettings& settings, bool withAudio,
                                   VideoContentKind contentKind) {
    const MediaTime frame = frameDuration(settings.frameRate);
    const Size size = renderSize(settings.resolution);
    MovieWriterSettings writer;
    writer.container = lookUp(kContainers, settings.format);
    VideoSettings video;
    video.codec = lookUp(kCodecs, settings.videoBitrate);
    if (video.codec != VideoCodec::H264 && writer.container != MovieContainer::Mov) {
        throw makeExportError(ExportError::cannotCreateSession);
    }
    video.width = static_cast<int>(size.width);
    video.height = static_cast<int>(size.height);
    // The frame duration's reciprocal: 29.97 stays 30000/1001.
    video.frameRate = {frame.timescale(), static_cast<int>(frame.value())};
    video.averageBitRate = averageBitRate(settings.videoBitrate);
    video.profile = H264Profile::High;
    video.maxKeyFrameInterval = static_cast<int>(std::ceil(settings.frameRate - 1e-9));
    writer.video = video;
    if (withAudio) writer.audio = AudioSettings{48000, 2, AudioSampleFormat::Float32, 128000};
    writer.metadata = contentKindMetadata(contentKind);
    return writer;
}

std::vector<MetadataItem> contentKindMetadata(VideoContentKind kind) {
    std::vector<MetadataItem> items;
    for (const MovieMetadataItem& item : metadataItems(kind)) items.push_back({item.key, item.value});
    return items;
}

}  // namespace zelvo
