#include "editor/player/SourcePlayhead.h"

#include <algorithm>

namespace zelvo::editor {

namespace {

// A playhead this close outside a clip still belongs to it: ticks land a little past an end.
constexpr double kEdgeTolerance = 0.005;
// A clip that ends within this of the playhead counts as ended.
constexpr double kEndedTolerance = 0.01;

}  // namespace

SourcePlayhead sourcePlayheadMapped(const std::vector<Track>& tracks, const Uuid& layerId, double playhead) {
    std::vector<const Clip*> clips;
    for (const Track& track : tracks) {
        for (const Clip& clip : track.clips)
            if (clip.layerID == layerId && !clip.isDisabled) clips.push_back(&clip);
    }
    // Equal starts keep their collected order, so the later track (or later in a track) wins below.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const Clip* a, const Clip* b) { return a->startTime < b->startTime; });
    const double p = playhead;
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        const Clip& c = **it;
        if (c.startTime <= p && p < c.startTime + c.duration)
            return {c.trimIn + c.speed * (p - c.startTime), false};
    }
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        const Clip& c = **it;
        if (c.startTime - kEdgeTolerance <= p && p < c.startTime + c.duration + kEdgeTolerance) {
            const double d = std::max(std::min(c.duration, p - c.startTime), 0.0);
            return {c.trimIn + c.speed * d, false};
        }
    }
    const Clip* ended = nullptr;
    for (const Clip* c : clips)
        if (p + kEndedTolerance >= c->startTime + c->duration) ended = c;
    if (ended != nullptr) return {ended->trimIn + ended->speed * ended->duration, true};
    return {p, !clips.empty()};
}

}  // namespace zelvo::editor
