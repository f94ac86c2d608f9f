#include "editor/player/SourcePlayhead.h"

#include "export/tests/ClipFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::editor {
namespace {

const Uuid kLayer = Uuid::random();
const Uuid kOther = Uuid::random();

Clip clip(double start, double duration, double trimIn = 0, double speed = 1, bool disabled = false,
          const Uuid& layer = kLayer) {
    return makeClip(layer, start, duration, trimIn, speed, disabled);
}

Track track(std::vector<Clip> clips) {
    Track t;
    t.clips = std::move(clips);
    return t;
}

struct Case {
    std::string name;
    std::vector<Track> tracks;
    double playhead;
    double time;
    bool inGap;
};

TEST(SourcePlayheadTest, MapsThePlayheadThroughTheLayersClips) {
    const std::vector<Case> cases = {
        {"no clips: the playhead, not a gap", {}, 4.2, 4.2, false},
        {"only another layer's clips", {track({clip(0, 10, 3, 1, false, kOther)})}, 4.2, 4.2, false},
        {"before the first clip: the playhead, in a gap", {track({clip(2, 3)})}, 1.0, 1.0, true},
        {"inside a clip", {track({clip(1, 3, 2)})}, 2.5, 3.5, false},
        {"inside a clip at speed 2", {track({clip(1, 3, 2, 2)})}, 2.5, 5.0, false},
        {"at a clip's start", {track({clip(1, 3, 2)})}, 1.0, 2.0, false},
        {"after a clip: its last frame, in a gap", {track({clip(1, 3, 2)})}, 6.0, 5.0, true},
        {"3 ms after the end: still the clip", {track({clip(1, 3, 2)})}, 4.003, 5.0, false},
        {"3 ms before the start: the clip's first frame", {track({clip(1, 3, 2)})}, 0.997, 2.0, false},
        {"7 ms after the end: ended", {track({clip(1, 3, 2)})}, 4.007, 5.0, true},
        {"20 ms after the end: a gap", {track({clip(1, 3, 2)})}, 4.02, 5.0, true},
        {"between two clips: the earlier one's last frame",
         {track({clip(0, 2, 10), clip(5, 2, 20)})},
         3.0,
         12.0,
         true},
        {"after two clips: the later one's last frame",
         {track({clip(5, 2, 20), clip(0, 2, 10)})},
         9.0,
         22.0,
         true},
        {"overlapping clips: the later start wins",
         {track({clip(0, 10, 100), clip(2, 10, 200)})},
         3.0,
         201.0,
         false},
        {"equal starts: the later track wins",
         {track({clip(1, 5, 100)}), track({clip(1, 5, 200)})},
         2.0,
         201.0,
         false},
        {"equal starts: later in the track wins",
         {track({clip(1, 5, 100), clip(1, 5, 200)})},
         2.0,
         201.0,
         false},
        {"a disabled clip is not there",
         {track({clip(0, 10, 100), clip(2, 10, 200, 1, true)})},
         3.0,
         103.0,
         false},
        {"all clips disabled: as without clips", {track({clip(1, 3, 2, 1, true)})}, 6.0, 6.0, false},
    };
    for (const Case& c : cases) {
        const SourcePlayhead mapped = sourcePlayheadMapped(c.tracks, kLayer, c.playhead);
        EXPECT_NEAR(mapped.time, c.time, 1e-9) << c.name;
        EXPECT_EQ(mapped.inGap, c.inGap) << c.name;
    }
}

TEST(SourcePlayheadTest, ReadsTheTimelinesTracks) {
    Timeline timeline(20);
    timeline.setTracks({track({clip(1, 3, 2)})});
    EXPECT_NEAR(sourcePlayheadMapped(timeline, kLayer, 2).time, 3, 1e-9);
    EXPECT_NEAR(sourcePlayheadMapped(timeline.content(), kLayer, 2).time, 3, 1e-9);
}

}  // namespace
}  // namespace zelvo::editor
