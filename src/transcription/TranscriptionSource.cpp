#include "transcription/TranscriptionSource.h"

namespace zelvo {

const Track* firstVoiceTrack(const std::vector<Track>& tracks) {
    for (const auto& track : tracks)
        if (track.type == Track::TrackType::voiceAudio) return &track;
    return nullptr;
}

std::optional<std::filesystem::path> transcriptionSource(const std::vector<Track>& tracks,
                                                         const std::vector<VideoLayer>& layers) {
    if (const Track* voice = firstVoiceTrack(tracks); voice && voice->sourceURL) return voice->sourceURL;
    for (const auto& layer : layers)
        if (layer.source.fileURL) return layer.source.fileURL;
    return std::nullopt;
}

}  // namespace zelvo
