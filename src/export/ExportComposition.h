#pragma once
// Everything a render reads, built from one snapshot before the first frame: the composition with
// one video track per placed layer, the timeline's audio tracks, the background music and the
// closing clip; the video composition with the compositor and its one instruction; the audio mix.
// Built on the export's worker thread; the result is then only read.

#include "compositor/RenderModel.h"
#include "compositor/TarnwickInstruction.h"
#include "export/ExportCancellation.h"
#include "export/ExportSnapshot.h"
#include "model/ExportSettings.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoComposition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

struct ExportComposition {
    Composition composition;
    VideoComposition videoComposition;
    std::shared_ptr<TarnwickInstruction> instruction;
    AudioMix audioMix;
    std::vector<std::int32_t> audioTrackList;  // the tracks the mix reads, in mix order
    double exportLength = 0;                   // seconds of the main content
    // The length of the movie: the export length, or the end of the closing clip when one is placed.
    MediaTime totalDuration;
    std::optional<std::int32_t> musicTrackID;
    std::optional<std::int32_t> closerTrackID;
};

// Throws Error: noVideoTracks when nothing can be shown, the media layer's error for a source that
// cannot be read, the export's cancellation error when cancelled between stages.
ExportComposition buildExportComposition(const ExportSnapshot& snapshot, const ExportSettings& settings,
                                         const ExportCancellation& cancellation);

}  // namespace zelvo
