#include <gtest/gtest.h>

#include "editor/timeline/LaneOperations.h"
#include "editor/timeline/tests/TimelineFixture.h"

namespace zelvo::editor {
namespace {

using namespace zelvo::testing;
using EK = CursorEvent::EventType::Kind;

struct ZoomLane : TimelineFixture {
    ZoomLane() {
        timeline().setDuration(20);
        CursorSettings settings = editor->cursorSettings();
        settings.clickZoomDuration = 2;
        editor->setCursorSettings(settings);
        CursorEvent withOverride = clickAt(10);
        withOverride.zoomDurationOverride = 0.5;
        timeline().setCursorEvents(std::vector<CursorEvent>{clickAt(1), cursorAt(2), clickAt(4, EK::rightClick), withOverride});
    }
    static CursorEvent cursorAt(double t) {
        CursorEvent e = clickAt(t);
        e.type.kind = EK::move;
        return e;
    }
    const std::vector<std::size_t>& clicks() { return index.clicks(timeline()); }
    ClickIndex index;
};

TEST(ZoomClicks, TheClickSubsetIsRebuiltOnlyWhenTheListChanges) {
    ZoomLane f;
    const auto* first = &f.clicks();
    EXPECT_EQ(*first, (std::vector<std::size_t>{0, 2, 3}));
    const auto revision = f.timeline().cursorEventsRevision();
    f.clicks();
    EXPECT_EQ(f.timeline().cursorEventsRevision(), revision);
    f.timeline().setCursorEvents(std::vector<CursorEvent>{clickAt(3)});
    EXPECT_EQ(f.clicks(), (std::vector<std::size_t>{0}));
}

TEST(ZoomClicks, SpansIncludeBothEndsAndUseTheTrueDuration) {
    ZoomLane f;
    const std::pair<double, bool> cases[] = {{0.99, false}, {1, true}, {3, true}, {3.01, false}, {2.5, true},
                                             {10, true},   {10.5, true}, {10.51, false}, {6.5, false}};
    for (const auto& [t, inside] : cases)
        EXPECT_EQ(isOverExistingRegion(f.timeline().cursorEvents(), f.clicks(), f.editor->cursorSettings(), t), inside) << t;
}

TEST(ZoomClicks, AddingPlacesTheClickAfterEventsAtItsTimeAndSelectsIt) {
    ZoomLane f;
    f.editor->selectClip(Uuid::random());
    const auto revision = f.timeline().cursorEventsRevision();
    const Uuid id = addZoomEvent(*f.editor, 4);
    const auto& events = f.timeline().cursorEvents();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3].id, id);  // after the right click at 4
    EXPECT_EQ(events[3].position, (Point{0.5, 0.5}));
    EXPECT_EQ(events[3].type.kind, EK::leftClick);
    EXPECT_FALSE(events[3].zoomDurationOverride);
    EXPECT_EQ(f.editor->selectedZoomEventID(), id);
    EXPECT_FALSE(f.editor->selectedClipID());
    EXPECT_GT(f.timeline().cursorEventsRevision(), revision);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
}

TEST(ZoomClicks, DragSelectionPicksClicksByTimeAndDeletesThemUndoably) {
    ZoomLane f;
    const auto& events = f.timeline().cursorEvents();
    // The click at 1 spans to 3, yet only its time counts.
    const auto picked = clicksBetween(events, f.clicks(), 2, 10);
    EXPECT_EQ(picked, (std::set<Uuid>{events[2].id, events[3].id}));
    f.editor->selectZoomEvent(events[3].id);
    deleteZoomEvents(*f.editor, picked);
    EXPECT_EQ(f.timeline().cursorEvents().size(), 2u);
    EXPECT_FALSE(f.editor->selectedZoomEventID());  // no selection of a click that is gone
    f.editor->undo();
    EXPECT_EQ(f.timeline().cursorEvents().size(), 4u);
}

struct HandleCase {
    ZoomHandleDrag::Handle handle;
    double translation;  // points at 10 per second, on the click at 4 with the default 2 s
    double timestamp, duration;
};

class HandleTable : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleTable, HandlesClampAndStoreAnExplicitDuration) {
    const auto& c = GetParam();
    ZoomLane f;
    const Uuid id = f.timeline().cursorEvents()[2].id;
    ZoomHandleDrag drag(id, c.handle);
    ASSERT_TRUE(drag.change(*f.editor, c.translation / 2, 10));
    ASSERT_TRUE(drag.change(*f.editor, c.translation, 10));
    const auto index = *cursorEventIndex(f.timeline(), id);
    EXPECT_NEAR(f.timeline().cursorEvents()[index].timestamp, c.timestamp, 1e-9);
    EXPECT_NEAR(*f.timeline().cursorEvents()[index].zoomDurationOverride, c.duration, 1e-9);
    EXPECT_NEAR(*drag.end(*f.editor), c.duration, 1e-9);
    const auto sent = f.events("Cursor Zoom Duration Resized");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.at("handle"),
              AnalyticsValue(std::string(c.handle == ZoomHandleDrag::Handle::start ? "start" : "end")));
    EXPECT_TRUE(std::is_sorted(f.timeline().cursorEvents().begin(), f.timeline().cursorEvents().end(),
                               [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; }));
    EXPECT_EQ(f.editor->undoDepth(), 1u);  // one step for the whole drag
}

INSTANTIATE_TEST_SUITE_P(Handles, HandleTable,
                         ::testing::Values(HandleCase{ZoomHandleDrag::Handle::start, -100, 0, 6},
                                           HandleCase{ZoomHandleDrag::Handle::start, 100, 5.8, 0.2},
                                           HandleCase{ZoomHandleDrag::Handle::start, -35, 0.5, 5.5},
                                           HandleCase{ZoomHandleDrag::Handle::end, -100, 4, 0.2},
                                           HandleCase{ZoomHandleDrag::Handle::end, 500, 4, 52},
                                           HandleCase{ZoomHandleDrag::Handle::end, 0.0001, 4, 2.00001}));

TEST(ZoomClicks, ResetAndDeleteOfOneRegion) {
    ZoomLane f;
    const Uuid id = f.timeline().cursorEvents()[3].id;
    resetZoomDuration(*f.editor, id);
    EXPECT_FALSE(f.timeline().cursorEvents()[3].zoomDurationOverride);
    ASSERT_EQ(f.events("Cursor Zoom Duration Reset").size(), 1u);
    EXPECT_EQ(f.events("Cursor Zoom Duration Reset")[0].properties.at("default"), AnalyticsValue(2.0));
    resetZoomDuration(*f.editor, Uuid::random());
    EXPECT_EQ(f.events("Cursor Zoom Duration Reset").size(), 2u);
    deleteZoomEvent(*f.editor, id);
    EXPECT_EQ(f.timeline().cursorEvents().size(), 3u);
}

// ---- touch gestures -----------------------------------------------------------------------------

TEST(TouchLane, AddingStartsAtThePlayheadButInsideTheTimeline) {
    struct Case {
        double duration, playhead;
        TouchGestureKind kind;
        double start, length;
        int fingers;
    };
    const Case cases[] = {{10, 10, TouchGestureKind::tap, 9.6, 0.4, 1},
                          {0.05, 0.05, TouchGestureKind::pinch, 0, 0.8, 2},
                          {10, 3, TouchGestureKind::longPress, 3, 1.2, 1},
                          {10, 3, TouchGestureKind::doubleTap, 3, 0.5, 1}};
    for (const auto& c : cases) {
        TimelineFixture f;
        f.timeline().setDuration(c.duration);
        f.editor->setPlayhead(c.playhead);
        const Uuid id = addTouchGesture(*f.editor, c.kind);
        const TouchGesture& g = f.timeline().touchGestures().back();
        EXPECT_EQ(g.id, id);
        EXPECT_NEAR(g.startTime, c.start, 1e-9);
        EXPECT_EQ(g.duration, c.length);
        EXPECT_EQ(g.fingerCount, c.fingers);
        EXPECT_EQ(g.fingers.size(), static_cast<std::size_t>(c.fingers));
        EXPECT_EQ(f.editor->selectedTouchGestureID(), id);
        EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::touch);
        EXPECT_EQ(f.events("Touch Gesture Added").size(), 1u);
    }
}

TEST(TouchLane, AGestureMadeOnTheLaneHasTheModelsPaths) {
    TimelineFixture f;
    f.timeline().setDuration(30);
    f.editor->setPlayhead(12.5);
    for (TouchGestureKind kind : kTouchGestureKinds) {
        SCOPED_TRACE(std::string(touchKindInfo(kind).title));
        addTouchGesture(*f.editor, kind);
        const TouchGesture& lane = f.timeline().touchGestures().back();
        const TouchGesture model = TouchGesture::made(kind, 12.5);
        EXPECT_EQ(lane.startTime, model.startTime);
        EXPECT_EQ(lane.duration, model.duration);
        EXPECT_EQ(lane.fingerCount, model.fingerCount);
        ASSERT_EQ(lane.fingers.size(), model.fingers.size());
        for (std::size_t i = 0; i < lane.fingers.size(); ++i) EXPECT_EQ(lane.fingers[i].path, model.fingers[i].path);
    }
}

TEST(TouchLane, ChangingTheKindConvertsAroundTheSameCentre) {
    TimelineFixture f;
    f.timeline().setDuration(30);
    TouchGesture swipe = TouchGesture::made(TouchGestureKind::swipe, 2);
    swipe.retime(1.5);
    swipe.move({0.3, 0.6});
    swipe.fingerCount = 3;
    swipe.rebuildFingers();
    f.timeline().setTouchGestures({swipe});
    const struct {
        TouchGestureKind to;
        double duration;
        int fingers;
    } cases[] = {{TouchGestureKind::tap, 0.4, 3}, {TouchGestureKind::drag, 1.5, 1}, {TouchGestureKind::pinch, 1.5, 3}};
    for (const auto& c : cases) {
        f.timeline().setTouchGestures({swipe});
        changeGestureKind(*f.editor, swipe.id, c.to);
        TouchGesture expected = swipe;
        expected.convert(c.to);
        const TouchGesture& now = f.timeline().touchGestures()[0];
        EXPECT_DOUBLE_EQ(now.duration, c.duration);
        EXPECT_EQ(now.fingerCount, c.fingers);
        EXPECT_NEAR(now.center().x, 0.3, 1e-9);
        EXPECT_NEAR(now.center().y, 0.6, 1e-9);
        ASSERT_EQ(now.fingers.size(), expected.fingers.size());
        for (std::size_t i = 0; i < now.fingers.size(); ++i) EXPECT_EQ(now.fingers[i].path, expected.fingers[i].path);
    }
}

struct GestureCase {
    GestureDrag::Kind kind;
    double start, duration;  // on a 5 s timeline
    double translation;      // points at 10 per second
    double newStart, newDuration;
};

class GestureTable : public ::testing::TestWithParam<GestureCase> {};

TEST_P(GestureTable, MovesAndTrimsStayInsideTheTimeline) {
    const auto& c = GetParam();
    TimelineFixture f;
    f.timeline().setDuration(5);
    TouchGesture g;
    g.startTime = c.start;
    g.duration = c.duration;
    g.fingers = TouchGesture::makeFingers(TouchGestureKind::swipe, {0.5, 0.5}, 1, TouchDirection::up, c.duration);
    f.timeline().setTouchGestures({g});
    GestureDrag drag(g.id, c.kind);
    ASSERT_TRUE(drag.change(*f.editor, c.translation / 4, 10));
    ASSERT_TRUE(drag.change(*f.editor, c.translation, 10));
    drag.end();
    const TouchGesture& now = f.timeline().touchGestures()[0];
    EXPECT_NEAR(now.startTime, c.newStart, 1e-9);
    EXPECT_NEAR(now.duration, c.newDuration, 1e-9);
    EXPECT_NEAR(now.fingers[0].path.back().time, c.newDuration, 1e-9);  // the path keeps pace
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    f.editor->undo();
    EXPECT_EQ(f.timeline().touchGestures()[0], g);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, GestureTable,
    ::testing::Values(GestureCase{GestureDrag::Kind::move, 1, 2, 100, 3, 2}, GestureCase{GestureDrag::Kind::move, 1, 2, -100, 0, 2},
                      GestureCase{GestureDrag::Kind::move, 0, 6, 10, 0, 6},
                      GestureCase{GestureDrag::Kind::left, 1, 2, 100, 2.8, 0.2},
                      GestureCase{GestureDrag::Kind::left, 1, 2, -100, 0, 3},
                      GestureCase{GestureDrag::Kind::right, 1, 2, 100, 1, 4},
                      GestureCase{GestureDrag::Kind::right, 1, 2, -100, 1, 0.2},
                      GestureCase{GestureDrag::Kind::right, 4.9, 0.4, 10, 4.9, 0.2}));

TEST(TouchLane, KindChangesAndDeletionTakeUndoStepsAndDeletionClearsOnlyItsSelection) {
    TimelineFixture f;
    f.timeline().setDuration(10);
    const Uuid a = addTouchGesture(*f.editor, TouchGestureKind::tap);
    const Uuid b = addTouchGesture(*f.editor, TouchGestureKind::tap);
    changeGestureKind(*f.editor, a, TouchGestureKind::rotate);
    EXPECT_EQ(f.timeline().touchGestures()[0].kind, TouchGestureKind::rotate);
    EXPECT_EQ(f.timeline().touchGestures()[0].fingerCount, 2);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), a);
    const auto before = f.timeline().touchGestures();
    changeGestureKind(*f.editor, a, TouchGestureKind::rotate);
    EXPECT_EQ(f.timeline().touchGestures(), before);
    EXPECT_EQ(f.editor->undoDepth(), 4u);
    deleteGesture(*f.editor, b);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), a);
    deleteGesture(*f.editor, a);
    EXPECT_FALSE(f.editor->selectedTouchGestureID());
    EXPECT_TRUE(f.timeline().touchGestures().empty());
}

// ---- view keyframes -----------------------------------------------------------------------------

TEST(KeyframeLane, OneKeyframeIsActiveFromItsTimeToTheNext) {
    std::vector<ViewKeyframe> sorted(2);
    sorted[0].time = 2;
    sorted[1].time = 5;
    const std::tuple<double, bool, bool> cases[] = {
        {1, false, false}, {2, true, false}, {5, false, true}, {9.99, false, true}, {10, false, false}};
    for (const auto& [playhead, first, second] : cases) {
        EXPECT_EQ(isKeyframeActive(sorted, 0, playhead, 10), first) << playhead;
        EXPECT_EQ(isKeyframeActive(sorted, 1, playhead, 10), second) << playhead;
    }
    sorted[1].time = 2;
    EXPECT_FALSE(isKeyframeActive(sorted, 0, 2, 10));
    EXPECT_TRUE(isKeyframeActive(sorted, 1, 2, 10));
}

TEST(KeyframeLane, MovesClampToTheTimelineAndKeepTheListInTimeOrder) {
    TimelineFixture f;
    f.timeline().setDuration(10);
    f.editor->setViewKeyframes({keyframe(2, "A"), keyframe(5, "B")});
    const Uuid a = f.editor->viewKeyframes()[0].id;
    moveKeyframe(*f.editor, a, 7);
    EXPECT_EQ(f.editor->viewKeyframes()[1].id, a);
    moveKeyframe(*f.editor, a, -3);
    EXPECT_EQ(f.editor->viewKeyframes()[0].time, 0);
    moveKeyframe(*f.editor, a, 30);
    EXPECT_EQ(f.editor->viewKeyframes()[1].time, 10);
    setKeyframeEasing(*f.editor, a, ViewKeyframe::ViewEasing::spring);
    EXPECT_EQ(f.editor->viewKeyframes()[1].easing, ViewKeyframe::ViewEasing::spring);
    EXPECT_EQ(f.editor->undoDepth(), 4u);
    f.editor->selectKeyframe(a);
    deleteKeyframe(*f.editor, a);
    EXPECT_EQ(f.editor->viewKeyframes().size(), 1u);
    EXPECT_FALSE(f.editor->selectedKeyframeID());
    f.editor->undo();
    EXPECT_EQ(f.editor->viewKeyframes().size(), 2u);
    const std::pair<ViewKeyframe::ViewEasing, std::string_view> badges[] = {
        {ViewKeyframe::ViewEasing::linear, "Lin"}, {ViewKeyframe::ViewEasing::easeInOut, "InOut"}, {ViewKeyframe::ViewEasing::spring, "Sprg"}};
    for (const auto& [easing, badge] : badges) EXPECT_EQ(easingBadge(easing), badge);
}

}  // namespace
}  // namespace zelvo::editor
