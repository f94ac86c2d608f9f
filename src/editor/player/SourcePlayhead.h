#pragma once
// Where a layer's source movie stands at a project time: the project playhead mapped through the
// layer's clips. Pure; any thread.

#include "model/Timeline.h"
#include "platform/core/Uuid.h"

#include <vector>

namespace zelvo::editor {

struct SourcePlayhead {
    double time = 0;     // seconds in the layer's source movie
    bool inGap = false;  // the layer has clips but none shows at the playhead: the movie holds still
};

// The latest-starting enabled clip of the layer that holds `playhead` (then the same within 5 ms of
// its ends) gives its source time; past the end of clips the last ended clip holds its last frame;
// before any clip, or for a layer without enabled clips, the playhead itself.
SourcePlayhead sourcePlayheadMapped(const std::vector<Track>& tracks, const Uuid& layerId, double playhead);

inline SourcePlayhead sourcePlayheadMapped(const TimelineContent& timeline, const Uuid& layerId,
                                           double playhead) {
    return sourcePlayheadMapped(timeline.tracks, layerId, playhead);
}

inline SourcePlayhead sourcePlayheadMapped(const Timeline& timeline, const Uuid& layerId, double playhead) {
    return sourcePlayheadMapped(timeline.tracks(), layerId, playhead);
}

}  // namespace zelvo::editor
