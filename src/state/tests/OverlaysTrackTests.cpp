#include <gtest/gtest.h>

#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;
using Mode = ThumbnailSettings::ThumbnailMode;

struct Span {
    double start, duration;
    bool operator==(const Span&) const = default;
};

struct OverlaysCase {
    const char* name;
    double duration;
    bool slide;
    Mode mode;
    double stillDuration;
    bool closer;
    std::vector<Span> clips;  // empty: no overlays track
};

const OverlaysCase kCases[] = {
    {"both off", 10, false, Mode::textOverlay, 2, false, {}},
    {"short timeline, closer", 1.5, false, Mode::textOverlay, 2, true, {{0, 1.5}}},
    {"still of zero length, closer off", 10, true, Mode::uploadedImage, 0, false, {}},
    {"still of zero length, closer on", 10, true, Mode::uploadedImage, 0, true, {{8, 2}}},
    {"slide cut to timeline", 2, true, Mode::textOverlay, 2, false, {{0, 2}}},
    {"current frame and closer", 10, true, Mode::currentFrame, 2, true, {{0, 1}, {8, 2}}},
    {"zero-length timeline", 0, true, Mode::currentFrame, 2, true, {}},
};

TEST(OverlaysTrack, ClipsFromSlideCloserAndDuration) {
    for (const auto& c : kCases) {
        StateFixture f;
        auto editor = f.editor();
        editor->setSuppressPreferencePersistence(true);
        editor->timeline().setDuration(c.duration);
        Track screen;
        screen.name = "Screen";
        Track staleOverlays;
        staleOverlays.type = Track::TrackType::overlays;
        editor->timeline().setTracks({screen, staleOverlays});

        ThumbnailSettings slide;
        slide.isEnabled = c.slide;
        slide.mode = c.mode;
        slide.stillDuration = c.stillDuration;
        editor->setThumbnailSettings(slide);
        editor->setCloserSettings(testing::closer(c.closer));
        editor->syncOverlaysTrack();  // twice in a row still leaves one track

        const auto& tracks = editor->timeline().tracks();
        ASSERT_EQ(tracks.size(), c.clips.empty() ? 1u : 2u) << c.name;
        EXPECT_EQ(tracks[0].name, "Screen") << c.name;
        if (c.clips.empty()) continue;
        const Track& overlays = tracks[1];
        EXPECT_EQ(overlays.name, "Overlays");
        EXPECT_EQ(overlays.type, Track::TrackType::overlays);
        EXPECT_EQ(overlays.height, 28);
        std::vector<Span> spans;
        for (const auto& clip : overlays.clips) spans.push_back({clip.startTime, clip.duration});
        EXPECT_EQ(spans, c.clips) << c.name;
    }
}

TEST(OverlaysTrack, EveryRebuildMakesNewIds) {
    StateFixture f;
    auto editor = f.editor();
    editor->timeline().setDuration(5);
    editor->setSuppressPreferencePersistence(true);
    editor->setCloserSettings(testing::closer(true));
    const auto first = editor->timeline().tracks().at(0);
    editor->syncOverlaysTrack();
    const auto second = editor->timeline().tracks().at(0);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.clips[0].id, second.clips[0].id);
}

}  // namespace
}  // namespace zelvo
