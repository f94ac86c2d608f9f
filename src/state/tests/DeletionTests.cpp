#include <gtest/gtest.h>

#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

Clip clipOf(const Uuid& layer, double start, double duration, double trimIn = 0, double speed = 1) {
    Clip clip;
    clip.layerID = layer;
    clip.startTime = start;
    clip.duration = duration;
    clip.trimIn = trimIn;
    clip.speed = speed;
    return clip;
}

Track trackOf(Track::TrackType type, std::vector<Clip> clips) {
    Track track;
    track.type = type;
    track.clips = std::move(clips);
    return track;
}

VideoLayer layerWith(const Uuid& id) {
    VideoLayer layer;
    layer.id = id;
    return layer;
}

CursorEvent eventAt(double t) {
    CursorEvent e;
    e.timestamp = t;
    return e;
}

struct DeletionFixture : StateFixture {
    std::unique_ptr<EditorState> editor = StateFixture::editor();
    Uuid screen = Uuid::random(), camera = Uuid::random();
    DeletionFixture() { editor->setSuppressPreferencePersistence(true); }
    Timeline& timeline() { return editor->timeline(); }
};

struct Span {
    double start, duration, trimIn;
    bool operator==(const Span&) const = default;
};

std::vector<Span> spans(const Track& track) {
    std::vector<Span> out;
    for (const auto& c : track.clips) out.push_back({c.startTime, c.duration, c.trimIn});
    return out;
}

TEST(Deletion, RippleCutsAndShiftsEveryTrackTheEventsAndKeyframes) {
    DeletionFixture f;
    const Clip deleted = clipOf(f.screen, 2, 3);
    f.timeline().setTracks({
        trackOf(Track::TrackType::screenVideo, {clipOf(f.screen, 0, 2), deleted, clipOf(f.screen, 5, 5)}),
        trackOf(Track::TrackType::cameraVideo, {clipOf(f.camera, 0, 10, 0, 2)}),
        trackOf(Track::TrackType::voiceAudio,
                {clipOf(Uuid::random(), 4, 4, 1), clipOf(Uuid::random(), 1, 1)}),
    });
    f.timeline().setDuration(10);
    f.timeline().setCursorEvents(
        std::vector<CursorEvent>{eventAt(1), eventAt(2), eventAt(4.9), eventAt(5), eventAt(9)});
    KeyEvent key;
    key.timestamp = 6;
    f.timeline().setKeyEvents(std::vector<KeyEvent>{key});
    f.editor->setViewKeyframes({testing::keyframe(3, "gone"), testing::keyframe(7, "moves")});
    f.editor->setPlayhead(9.5);
    const auto revision = f.timeline().cursorEventsRevision();

    f.editor->selectClip(deleted.id);
    f.editor->deleteSelectedItem();

    const auto& tracks = f.timeline().tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(spans(tracks[0]), (std::vector<Span>{{0, 2, 0}, {2, 5, 0}}));
    EXPECT_EQ(spans(tracks[1]), (std::vector<Span>{{0, 2, 0}, {2, 5, 10}}));
    EXPECT_NE(tracks[1].clips[0].id, tracks[1].clips[1].id);
    EXPECT_EQ(spans(tracks[2]), (std::vector<Span>{{2, 3, 2}, {1, 1, 0}}));

    std::vector<double> times;
    for (const auto& e : f.timeline().cursorEvents()) times.push_back(e.timestamp);
    EXPECT_EQ(times, (std::vector<double>{1, 2, 6}));
    EXPECT_EQ(f.timeline().cursorEventsRevision(), revision + 1);
    EXPECT_EQ(f.timeline().keyEvents().at(0).timestamp, 3);
    ASSERT_EQ(f.editor->viewKeyframes().size(), 1u);
    EXPECT_EQ(f.editor->cachedSortedKeyframes().at(0).time, 4);
    EXPECT_EQ(f.timeline().duration(), 7);
    EXPECT_EQ(f.timeline().outPoint(), 7);
    EXPECT_EQ(f.editor->playhead(), 7);
    EXPECT_FALSE(f.editor->selectedClipID());

    f.editor->undo();
    EXPECT_EQ(f.timeline().tracks()[0].clips.size(), 3u);
    EXPECT_EQ(f.timeline().cursorEvents().size(), 5u);
}

TEST(Deletion, EmptiedTracksTakeOnlyLayersNoTrackShowsAnyMore) {
    DeletionFixture f;
    f.editor->setLayers({layerWith(f.screen), layerWith(f.camera)});
    const Clip first = clipOf(f.screen, 0, 5);
    f.timeline().setTracks({
        trackOf(Track::TrackType::screenVideo, {first, clipOf(f.screen, 5, 5)}),
        trackOf(Track::TrackType::cameraVideo, {clipOf(f.camera, 1, 3)}),
    });
    f.editor->setSelectedLayerID(f.camera);
    f.editor->selectClip(first.id);
    f.editor->deleteSelectedClip();
    ASSERT_EQ(f.timeline().tracks().size(), 1u);
    ASSERT_EQ(f.editor->layers().size(), 1u);
    EXPECT_EQ(f.editor->layers()[0].id, f.screen);  // the camera's track went, so did the camera
    EXPECT_FALSE(f.editor->selectedLayerID());

    // The last clip: duration and out point at 0.1, no layers, no tracks.
    f.editor->selectClip(f.timeline().tracks()[0].clips[0].id);
    f.editor->deleteSelectedClip();
    EXPECT_TRUE(f.timeline().tracks().empty());
    EXPECT_TRUE(f.editor->layers().empty());
    EXPECT_EQ(f.timeline().duration(), 0.1);
}

TEST(Deletion, OverlaysClipsAndUnknownIdsDeleteNothingAndKeepRedo) {
    DeletionFixture f;
    f.timeline().setTracks({trackOf(Track::TrackType::screenVideo, {clipOf(f.screen, 0, 10)})});
    f.timeline().setDuration(10);
    f.editor->setCloserSettings(testing::closer(true));
    f.editor->pushUndo();
    f.editor->undo();
    ASSERT_TRUE(f.editor->canRedo());

    const auto overlaysClip = f.timeline().tracks().back().clips.at(0).id;
    f.editor->selectClip(overlaysClip);
    f.editor->deleteSelectedItem();
    EXPECT_EQ(f.timeline().tracks()[0].clips.at(0).duration, 10);
    f.editor->selectKeyframe(Uuid::random());
    f.editor->deleteSelectedItem();
    EXPECT_FALSE(f.editor->selectedKeyframeID());
    f.editor->selectZoomEvent(Uuid::random());
    f.editor->deleteSelectedItem();
    EXPECT_TRUE(f.editor->canRedo());
}

TEST(Deletion, SelectionRulesAndHiddenLayers) {
    DeletionFixture f;
    const Uuid clip = Uuid::random(), keyframe = Uuid::random();
    f.editor->setSelectedLayerID(f.screen);
    f.editor->selectKeyframe(keyframe);
    f.editor->selectClip(clip);
    EXPECT_FALSE(f.editor->selectedKeyframeID());
    EXPECT_EQ(f.editor->selectedLayerID(), f.screen);
    f.editor->selectKeyframe(std::nullopt);
    EXPECT_EQ(f.editor->selectedClipID(), clip);
    EXPECT_TRUE(f.editor->hasSelectedItem());

    Clip off = clipOf(f.screen, 0, 5);
    off.isDisabled = true;
    f.timeline().setTracks({trackOf(Track::TrackType::screenVideo, {off}),
                            trackOf(Track::TrackType::cameraVideo, {clipOf(f.screen, 3, 5)})});
    const auto layer = layerWith(f.screen);
    EXPECT_TRUE(f.editor->videoLayerHiddenByClip(layer, 1));
    EXPECT_FALSE(f.editor->videoLayerHiddenByClip(layer, 4));
    EXPECT_FALSE(f.editor->videoLayerHiddenByClip(layerWith(f.camera), 1));
}

TEST(Deletion, CaptionsMoveWithTheVoiceButStrokesAndGesturesStay) {
    DeletionFixture f;
    const Clip deleted = clipOf(f.screen, 2, 3);
    f.timeline().setTracks(
        {trackOf(Track::TrackType::screenVideo, {clipOf(f.screen, 0, 2), deleted, clipOf(f.screen, 5, 5)})});
    auto caption = [](double t) {
        TranscriptionSegment s;
        s.startTime = t;
        s.duration = 0.5;
        s.words.push_back({Uuid::random(), "word", t, 0.5});
        return s;
    };
    f.editor->setTranscriptionSegments({caption(1), caption(2), caption(4.9), caption(5), caption(8)});
    DrawingStroke stroke;
    stroke.startTime = 7;
    f.timeline().setDrawingStrokes({stroke});
    TouchGesture gesture;
    f.timeline().setTouchGestures({gesture});

    f.editor->selectClip(deleted.id);
    f.editor->deleteSelectedItem();

    std::vector<double> starts, wordStarts;
    for (const auto& s : f.editor->transcriptionSegments()) {
        starts.push_back(s.startTime);
        wordStarts.push_back(s.words.at(0).startTime);
    }
    EXPECT_EQ(starts, (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(wordStarts, starts);
    EXPECT_EQ(f.timeline().drawingStrokes().at(0).startTime, 7);
    EXPECT_EQ(f.timeline().touchGestures(), std::vector<TouchGesture>{gesture});

    f.editor->undo();
    EXPECT_EQ(f.editor->transcriptionSegments().size(), 5u);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

TEST(Deletion, DeletingAnyClipKeepsAnotherClipsSelectionAndAStaleIdDoesNothing) {
    DeletionFixture f;
    const Clip first = clipOf(f.screen, 0, 4), second = clipOf(f.screen, 4, 6);
    f.timeline().setTracks({trackOf(Track::TrackType::screenVideo, {first, second})});
    f.editor->selectClip(second.id);
    ASSERT_TRUE(f.editor->deleteClip(first.id));
    EXPECT_EQ(f.editor->selectedClipID(), second.id);
    EXPECT_EQ(spans(f.timeline().tracks()[0]), (std::vector<Span>{{0, 6, 0}}));
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    EXPECT_FALSE(f.editor->deleteClip(first.id));
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    ASSERT_TRUE(f.editor->deleteClip(second.id));
    EXPECT_FALSE(f.editor->selectedClipID());
}

}  // namespace
}  // namespace zelvo
