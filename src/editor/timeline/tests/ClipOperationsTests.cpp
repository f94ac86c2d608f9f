#include <gtest/gtest.h>

#include <cmath>

#include "editor/timeline/ClipOperations.h"
#include "editor/timeline/tests/TimelineFixture.h"

namespace zelvo::editor {
namespace {

using namespace zelvo::testing;
using TT = Track::TrackType;

// The source position a track plays at `t`, or none where no clip covers it.
std::optional<std::pair<double, bool>> played(const Track& track, double t) {
    for (const auto& c : track.clips)
        if (c.startTime <= t && t < c.endTime()) return std::pair{c.trimIn + (t - c.startTime) * c.speed, c.isDisabled};
    return std::nullopt;
}

struct SplitCase {
    double speed;
    double at;
    bool cuts;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, CutsOnlyBeyondTheMarginAndKeepsTheSourceContinuous) {
    const auto [speed, at, cuts] = GetParam();
    TimelineFixture f;
    Clip screen = clipAt(10, 10, 3, speed);
    screen.trimOut = 1;
    f.setTracks({trackOf(TT::screenVideo, {screen}), trackOf(TT::voiceAudio, {clipAt(0, 30)})}, 30);
    const Track before = f.timeline().tracks()[0];
    splitClipsAtTime(*f.editor, at);
    const Track& after = f.timeline().tracks()[0];
    ASSERT_EQ(after.clips.size(), cuts ? 2u : 1u);
    EXPECT_EQ(after.clips[0].id, screen.id);
    for (double t = 10; t < 20; t += 0.25) {
        const auto a = played(before, t), b = played(after, t);
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(a->first, b->first, 1e-9) << t;
    }
    if (cuts) {
        const Clip& right = after.clips[1];
        EXPECT_NE(right.id, screen.id);
        EXPECT_DOUBLE_EQ(right.startTime, at);
        EXPECT_NEAR(right.trimIn, 3 + (at - 10) * speed, 1e-9);
        EXPECT_EQ(right.trimOut, 1);
        // The left part's trim-out counts the source now after it.
        EXPECT_NEAR(after.clips[0].trimOut, 1 + (20 - at) * speed, 1e-9);
        EXPECT_NEAR(after.clips[0].trimIn + after.clips[0].duration * speed, right.trimIn, 1e-9);
    }
    // The voice clip spanning every tested time is cut too.
    EXPECT_EQ(f.timeline().tracks()[1].clips.size(), 2u);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Margins, SplitTable,
                         ::testing::Values(SplitCase{1, 10.04, false}, SplitCase{1, 10.06, true},
                                           SplitCase{1, 19.96, false}, SplitCase{1, 19.94, true},
                                           SplitCase{2, 12.5, true}, SplitCase{0.5, 15, true}));

TEST(ClipOperations, ASplitOverNothingStillTakesItsUndoStepAndOneUndoRestoresACut) {
    TimelineFixture f;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(0, 5)})}, 5);
    splitClipsAtTime(*f.editor, 8);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    EXPECT_EQ(f.timeline().tracks()[0].clips.size(), 1u);
    const auto original = f.timeline().tracks();
    splitClipsAtTime(*f.editor, 2);
    ASSERT_EQ(f.timeline().tracks()[0].clips.size(), 2u);
    f.editor->undo();
    EXPECT_EQ(f.timeline().tracks(), original);
}

struct ToggleCase {
    TT type;
    std::string event;
    std::optional<std::string> trackProperty;
};

class ToggleTable : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleTable, InvertsTheFlagAndReportsByKind) {
    const auto& c = GetParam();
    TimelineFixture f;
    f.setTracks({trackOf(c.type, {clipAt(0, 5)})}, 5);
    const Uuid track = f.timeline().tracks()[0].id, clip = f.clip(0, 0).id;
    ASSERT_TRUE(toggleClipMute(*f.editor, clip, track));
    EXPECT_TRUE(f.clip(0, 0).isDisabled);
    const auto sent = f.events(c.event);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.at(c.trackProperty ? "hidden" : "muted"), AnalyticsValue(true));
    if (c.trackProperty) {
        EXPECT_EQ(sent[0].properties.at("track"), AnalyticsValue(*c.trackProperty));
    }
    ASSERT_TRUE(toggleClipMute(*f.editor, clip, track));
    EXPECT_FALSE(f.clip(0, 0).isDisabled);
    EXPECT_EQ(f.editor->undoDepth(), 2u);
    EXPECT_FALSE(toggleClipMute(*f.editor, Uuid::random(), track));
    EXPECT_EQ(f.editor->undoDepth(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToggleTable,
                         ::testing::Values(ToggleCase{TT::screenVideo, "Clip Hide Toggled", "Screen"},
                                           ToggleCase{TT::cameraVideo, "Clip Hide Toggled", "Camera"},
                                           ToggleCase{TT::voiceAudio, "Clip Mute Toggled", std::nullopt},
                                           ToggleCase{TT::drawing, "Clip Mute Toggled", std::nullopt}));

struct TrimCase {
    EdgeTrim::Edge edge;
    double translation;  // points, at 10 points per second
    double start, duration, trimIn, trimOut;
};

class TrimTable : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, ClampsEachEdgeAndOneDragIsOneUndo) {
    const auto& c = GetParam();
    TimelineFixture f;
    Clip clip = clipAt(10, 10, 4, 2);
    clip.trimOut = 6;
    f.setTracks({trackOf(TT::screenVideo, {clip})}, 40);
    EdgeTrim trim(f.timeline().tracks()[0].id, clip.id, c.edge);
    ASSERT_TRUE(trim.change(*f.editor, c.translation / 3, 10));
    ASSERT_TRUE(trim.change(*f.editor, c.translation, 10));
    EXPECT_TRUE(trim.isTrimming());
    const Clip& now = f.clip(0, 0);
    EXPECT_NEAR(now.startTime, c.start, 1e-9);
    EXPECT_NEAR(now.duration, c.duration, 1e-9);
    EXPECT_NEAR(now.trimIn, c.trimIn, 1e-9);
    EXPECT_NEAR(now.trimOut, c.trimOut, 1e-9);
    trim.end(*f.editor);
    EXPECT_FALSE(trim.isTrimming());
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    f.editor->undo();
    EXPECT_EQ(f.clip(0, 0), clip);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TrimTable,
    ::testing::Values(TrimCase{EdgeTrim::Edge::right, 30, 10, 13, 4, 0},         // 3 s longer, 6 s of source
                      TrimCase{EdgeTrim::Edge::right, -500, 10, 0.1, 4, 25.8},  // stops at 0.1 s
                      TrimCase{EdgeTrim::Edge::left, 20, 12, 8, 8, 6},          // 2 s later, 4 s of source
                      TrimCase{EdgeTrim::Edge::left, -500, 8, 12, 0, 6},        // trim-in stops at 0
                      TrimCase{EdgeTrim::Edge::left, 500, 19.9, 0.1, 23.8, 6}));  // 0.1 s stays

TEST(ClipOperations, AnEdgeDragPastTheEndLengthensTheTimelineWhenItEnds) {
    TimelineFixture f;
    const Clip clip = clipAt(0, 10);
    f.setTracks({trackOf(TT::screenVideo, {clip})}, 10);
    EdgeTrim trim(f.timeline().tracks()[0].id, clip.id, EdgeTrim::Edge::right);
    trim.change(*f.editor, 50, 10);
    EXPECT_EQ(f.timeline().duration(), 10);  // not during the drag
    trim.end(*f.editor);
    EXPECT_DOUBLE_EQ(f.timeline().duration(), 15);
    EXPECT_DOUBLE_EQ(f.timeline().outPoint(), 15);
}

TEST(ClipOperations, ADragWhoseClipWentChangesNothing) {
    TimelineFixture f;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(0, 10)})}, 10);
    EdgeTrim trim(f.timeline().tracks()[0].id, Uuid::random(), EdgeTrim::Edge::left);
    EXPECT_FALSE(trim.change(*f.editor, 10, 10));
    trim.end(*f.editor);
    EXPECT_EQ(f.editor->undoDepth(), 0u);
}

TEST(ClipOperations, SpeedChangesTheLinkedClipsAndRipplesWhatFollows) {
    TimelineFixture f;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(0, 10), clipAt(10, 5)}),
                 trackOf(TT::cameraVideo, {clipAt(0.005, 10.005)}),
                 trackOf(TT::voiceAudio, {clipAt(0, 10, 2), clipAt(12, 3)}),
                 trackOf(TT::transcription, {clipAt(0, 10), clipAt(11, 2)})},
                15);
    const Uuid screen = f.timeline().tracks()[0].id;
    ASSERT_TRUE(setClipSpeed(*f.editor, screen, f.clip(0, 0).id, 2));
    EXPECT_DOUBLE_EQ(f.clip(0, 0).duration, 5);
    EXPECT_DOUBLE_EQ(f.clip(0, 0).speed, 2);
    EXPECT_NEAR(f.clip(1, 0).duration, 5.0025, 1e-9);  // linked within 0.01 s
    EXPECT_DOUBLE_EQ(f.clip(2, 0).duration, 5);
    EXPECT_DOUBLE_EQ(f.clip(2, 0).trimIn, 2);         // same source material
    EXPECT_DOUBLE_EQ(f.clip(3, 0).duration, 10);      // captions are never linked
    EXPECT_DOUBLE_EQ(f.clip(0, 1).startTime, 5);      // later clips on every track move 5 s earlier
    EXPECT_DOUBLE_EQ(f.clip(2, 1).startTime, 7);
    EXPECT_DOUBLE_EQ(f.clip(3, 1).startTime, 6);
    EXPECT_DOUBLE_EQ(f.timeline().duration(), 10);
    EXPECT_DOUBLE_EQ(f.timeline().outPoint(), 10);
    ASSERT_EQ(f.events("Clip Speed Changed").size(), 1u);
    EXPECT_EQ(f.events("Clip Speed Changed")[0].properties.at("speed"), AnalyticsValue(2.0));

    // The same speed again: an undo step and an event, and nothing moves.
    const auto before = f.timeline().tracks();
    ASSERT_TRUE(setClipSpeed(*f.editor, screen, f.clip(0, 0).id, 2));
    EXPECT_EQ(f.timeline().tracks(), before);
    EXPECT_EQ(f.editor->undoDepth(), 2u);
    EXPECT_EQ(f.events("Clip Speed Changed").size(), 2u);
    EXPECT_FALSE(setClipSpeed(*f.editor, screen, f.clip(0, 0).id, 0));
    EXPECT_FALSE(setClipSpeed(*f.editor, screen, Uuid::random(), 1));
    EXPECT_EQ(f.editor->undoDepth(), 2u);
}

struct MuteCase {
    double start, duration;  // of the audio clip, under a video clip from 2 to 5
    std::vector<std::tuple<double, double, bool>> pieces;
};

class MuteUnderTable : public ::testing::TestWithParam<MuteCase> {};

TEST_P(MuteUnderTable, DisablesExactlyTheStretchUnderTheClip) {
    const auto& c = GetParam();
    TimelineFixture f;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(2, 3)}), trackOf(TT::voiceAudio, {clipAt(c.start, c.duration, 1, 1.5)}),
                 trackOf(TT::cameraVideo, {clipAt(0, 10)})},
                10);
    const Track before = f.timeline().tracks()[1];
    ASSERT_TRUE(muteClipAudio(*f.editor, f.timeline().tracks()[0].id, f.clip(0, 0).id));
    const Track& voice = f.timeline().tracks()[1];
    ASSERT_EQ(voice.clips.size(), c.pieces.size());
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const auto [start, duration, disabled] = c.pieces[i];
        EXPECT_DOUBLE_EQ(voice.clips[i].startTime, start) << i;
        EXPECT_DOUBLE_EQ(voice.clips[i].duration, duration) << i;
        EXPECT_EQ(voice.clips[i].isDisabled, disabled) << i;
        EXPECT_EQ(voice.clips[i].id == before.clips[0].id, i == 0) << i;
    }
    for (double t = c.start; t < c.start + c.duration; t += 0.25)
        EXPECT_NEAR(played(voice, t)->first, played(before, t)->first, 1e-9) << t;
    EXPECT_EQ(f.timeline().tracks()[2].clips.size(), 1u);  // video tracks are left alone
    EXPECT_EQ(f.events("Clip Audio Muted").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, MuteUnderTable,
                         ::testing::Values(MuteCase{0, 10, {{0, 2, false}, {2, 3, true}, {5, 5, false}}},
                                           MuteCase{3, 1, {{3, 1, true}}},
                                           MuteCase{0, 4, {{0, 2, false}, {2, 2, true}}},
                                           MuteCase{3, 4, {{3, 2, true}, {5, 2, false}}},
                                           MuteCase{5, 2, {{5, 2, false}}}));

TEST(ClipOperations, DeleteClosesTheGapOnEveryTrackAndPullsThePlayheadBack) {
    TimelineFixture f;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(0, 4), clipAt(4, 2), clipAt(6, 4)}),
                 trackOf(TT::transcription, {clipAt(6, 2)})},
                10);
    f.editor->setPlayhead(9.5);
    const Clip deleted = f.clip(0, 1);
    ASSERT_TRUE(deleteClip(*f.editor, f.timeline().tracks()[0].id, deleted.id));
    EXPECT_DOUBLE_EQ(f.clip(0, 1).startTime, 4);
    EXPECT_DOUBLE_EQ(f.clip(1, 0).startTime, 4);
    EXPECT_DOUBLE_EQ(f.timeline().duration(), 8);
    EXPECT_DOUBLE_EQ(f.editor->playhead(), 8);
    const auto sent = f.events("Clip Deleted");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.at("ripple"), AnalyticsValue(true));
    EXPECT_EQ(sent[0].properties.at("duration"), AnalyticsValue(2.0));
    EXPECT_FALSE(deleteClip(*f.editor, f.timeline().tracks()[0].id, deleted.id));
    EXPECT_EQ(f.editor->undoDepth(), 1u);
}

TEST(ClipOperations, TheLengthRuleIgnoresOverlaysAndNeverDropsBelowATenth) {
    EXPECT_DOUBLE_EQ(contentLength({}), 0.1);
    EXPECT_DOUBLE_EQ(contentLength({trackOf(TT::overlays, {clipAt(0, 30)}), trackOf(TT::screenVideo, {clipAt(1, 2)})}), 3);
}

}  // namespace
}  // namespace zelvo::editor
