#include "transcription/TranscriptionSource.h"

#include "state/EditorState.h"

namespace zelvo {

std::optional<std::filesystem::path> transcriptionSource(const EditorState& editor) {
    for (const auto& track : editor.timeline().tracks())
        if (track.type == Track::TrackType::voiceAudio) {
            if (track.sourceURL) return track.sourceURL;
            break;
        }
    for (const auto& layer : editor.layers())
        if (layer.source.fileURL) return layer.source.fileURL;
    return std::nullopt;
}

}  // namespace zelvo
