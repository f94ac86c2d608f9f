#pragma once
// Where a layer's clips land in its composition video track: source ranges with trim-in, timeline
// positions and speed scaling, worked out before anything touches the composition.

#include "model/Timeline.h"
#include "platform/core/MediaTime.h"
#include "platform/core/Uuid.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

struct ClipInsertion {
    MediaTimeRange source;  // in the source track
    MediaTime at;           // composition time
    // The timeline length of the inserted media when the clip's speed is not 1.
    std::optional<MediaTime> scaledDuration;

    MediaTime timelineDuration() const { return scaledDuration ? *scaledDuration : source.duration; }
    bool operator==(const ClipInsertion&) const = default;
};

// Clips that are not disabled and last more than 0.001 s, order kept.
std::vector<Clip> activeClips(const std::vector<Clip>& clips);
// Stable sort by start time.
std::vector<Clip> inStartTimeOrder(std::vector<Clip> clips);
std::vector<Clip> clipsOfLayer(const std::vector<Clip>& clips, const Uuid& layerID);

// A clip with a speed that is not finite and positive plays nothing.
bool hasPlayableSpeed(const Clip& clip);

// The insertions for one layer. Each of the layer's active clips is placed at its own start time
// for its own duration; a layer without active clips shows its source from 0 over the export
// length (its disabled clips hide it). Clips whose trim-in leaves no source are left out.
std::vector<ClipInsertion> videoPlacement(const Track* layerTrack, const Uuid& layerID,
                                          const MediaTime& sourceDuration, const MediaTime& totalDuration);

// The composition times at which a track placed by these insertions holds pictures: one half-open
// span [start, end) in seconds per insertion, in their order.
std::vector<std::pair<double, double>> pictureSpans(const std::vector<ClipInsertion>& insertions);

// One clip from `sourceStart`, asking for `wantedSeconds` of source, cut to what the source has
// left before `sourceEnd`; none when nothing is left.
std::optional<ClipInsertion> placeClip(const MediaTime& sourceStart, double wantedSeconds, double speed,
                                       const MediaTime& sourceEnd, const MediaTime& at);

}  // namespace zelvo
