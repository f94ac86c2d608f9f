#include "compositor/ClipPlacement.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

constexpr double kShortestActiveClip = 0.001;

}  // namespace

std::vector<Clip> activeClips(const std::vector<Clip>& clips) {
    std::vector<Clip> active;
    for (const Clip& clip : clips) {
        if (!clip.isDisabled && clip.duration > kShortestActiveClip) active.push_back(clip);
    }
    return active;
}

std::vector<Clip> inStartTimeOrder(std::vector<Clip> clips) {
    std::stable_sort(clips.begin(), clips.end(),
                     [](const Clip& a, const Clip& b) { return a.startTime < b.startTime; });
    return clips;
}

std::vector<Clip> clipsOfLayer(const std::vector<Clip>& clips, const Uuid& layerID) {
    std::vector<Clip> own;
    for (const Clip& clip : clips) {
        if (clip.layerID == layerID) own.push_back(clip);
    }
    return own;
}

bool hasPlayableSpeed(const Clip& clip) { return std::isfinite(clip.speed) && clip.speed > 0; }

std::optional<ClipInsertion> placeClip(const MediaTime& sourceStart, double wantedSeconds, double speed,
                                       const MediaTime& sourceEnd, const MediaTime& at) {
    const MediaTime left = sourceEnd - sourceStart;
    if (!(left > MediaTime::zero())) return std::nullopt;
    const MediaTime length = min(MediaTime::fromSeconds(wantedSeconds), left);
    if (!(length > MediaTime::zero())) return std::nullopt;
    ClipInsertion insertion{{sourceStart, length}, at, std::nullopt};
    if (speed != 1.0) insertion.scaledDuration = MediaTime::fromSeconds(length.seconds() / speed);
    return insertion;
}

std::vector<ClipInsertion> videoPlacement(const Track* layerTrack, const Uuid& layerID,
                                          const MediaTime& sourceDuration, const MediaTime& totalDuration) {
    const std::vector<Clip> active =
        layerTrack ? activeClips(clipsOfLayer(layerTrack->clips, layerID)) : std::vector<Clip>{};
    std::vector<ClipInsertion> insertions;
    if (active.empty()) {
        if (auto span = placeClip(MediaTime::zero(), totalDuration.seconds(), 1.0, sourceDuration,
                                  MediaTime::zero())) {
            insertions.push_back(*span);
        }
        return insertions;
    }
    for (const Clip& clip : inStartTimeOrder(active)) {
        if (!hasPlayableSpeed(clip)) continue;
        if (auto placed = placeClip(MediaTime::fromSeconds(clip.trimIn), clip.duration * clip.speed,
                                    clip.speed, sourceDuration, MediaTime::fromSeconds(clip.startTime))) {
            insertions.push_back(*placed);
        }
    }
    return insertions;
}

std::vector<std::pair<double, double>> pictureSpans(const std::vector<ClipInsertion>& insertions) {
    std::vector<std::pair<double, double>> spans;
    for (const ClipInsertion& insertion : insertions) {
        const double start = insertion.at.seconds();
        spans.emplace_back(start, start + insertion.timelineDuration().seconds());
    }
    return spans;
}

}  // namespace zelvo
