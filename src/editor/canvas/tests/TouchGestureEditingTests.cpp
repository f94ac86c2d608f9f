#include "editor/canvas/TouchGestureEditing.h"

#include <gtest/gtest.h>

namespace zelvo::editor {
namespace {

constexpr double kEps = 1e-9;

TouchFinger finger(std::vector<Point> points) {
    TouchFinger f;
    for (std::size_t i = 0; i < points.size(); ++i) f.path.push_back({0.1 * double(i), points[i]});
    return f;
}

TouchGesture gesture(TouchGestureKind kind, std::vector<TouchFinger> fingers) {
    TouchGesture g;
    g.kind = kind;
    g.duration = 0.8;
    g.fingerCount = int(fingers.size());
    g.fingers = std::move(fingers);
    return g;
}

void expectPoint(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(TouchGestureEditing, PointsMapThroughTheContentUnclamped) {
    const Rect content{100, 50, 400, 200};
    const struct {
        Point canvas;
        Point normalised;
    } cases[] = {
        {{100, 50}, {0, 0}},
        {{300, 150}, {0.5, 0.5}},
        {{600, 0}, {1.25, -0.25}},  // off the content: beyond 0 ... 1
    };
    for (const auto& c : cases) {
        expectPoint(touchPointInContent(c.canvas, content), c.normalised.x, c.normalised.y);
        expectPoint(touchPointOnCanvas(c.normalised, content), c.canvas.x, c.canvas.y);
    }
    // Without an area every pointer is the centre.
    expectPoint(touchPointInContent({7, 9}, Rect{10, 10, 0, 100}), 0.5, 0.5);
}

TEST(TouchGestureEditing, MovingPutsTheCentreOfAllPointsUnderThePointer) {
    const TouchGesture pinch =
        gesture(TouchGestureKind::pinch, {finger({{0.2, 0.2}, {0.4, 0.4}}), finger({{0.8, 0.8}, {0.6, 0.6}})});
    const TouchGesture moved = gestureMovedTo(pinch, {1.2, 0.1});
    expectPoint(moved.center(), 1.2, 0.1);
    expectPoint(moved.fingers[0].path[0].position, 0.9, -0.2);  // not clamped
    EXPECT_EQ(moved.fingers[1].path[1].time, pinch.fingers[1].path[1].time);
    EXPECT_EQ(moved.duration, pinch.duration);
    // No points: nothing to move.
    const TouchGesture empty = gesture(TouchGestureKind::tap, {TouchFinger{}});
    EXPECT_EQ(gestureMovedTo(empty, {0.9, 0.9}), empty);
}

TEST(TouchGestureEditing, ADragsEndsMakeOneEasedFingerOfTwentyFourPoints) {
    const TouchGesture twoFingers =
        gesture(TouchGestureKind::drag, {finger({{0.1, 0.1}, {0.3, 0.5}}), finger({{0.6, 0.6}, {0.7, 0.7}})});
    const TouchGesture edited = gestureDragged(twoFingers, GestureHandleKind::start, {200, 100},
                                               Rect{0, 0, 1000, 500}, {{0, 0}, {1, 1}});
    ASSERT_EQ(edited.fingers.size(), 1u);
    EXPECT_EQ(edited.fingerCount, 2);  // reads as before
    EXPECT_NE(edited.fingers[0].id, twoFingers.fingers[0].id);
    const auto& path = edited.fingers[0].path;
    ASSERT_EQ(path.size(), 24u);
    expectPoint(path.front().position, 0.2, 0.2);  // the pointer
    expectPoint(path.back().position, 0.3, 0.5);   // the old end of the first finger
    EXPECT_NEAR(path.back().time, 0.8, kEps);
    // Point 6 of 23: v = 6/23 < 0.5 gives 2 v^2 of the way.
    const double e = 2.0 * (6.0 / 23) * (6.0 / 23);
    expectPoint(path[6].position, 0.2 + 0.1 * e, 0.2 + 0.3 * e);
    EXPECT_NEAR(path[6].time, 0.8 * 6 / 23, kEps);

    // The end handle keeps the current start; a gesture without points takes the ends of the press.
    const TouchGesture ended = gestureDragged(edited, GestureHandleKind::end, {900, 400}, Rect{0, 0, 1000, 500}, {});
    expectPoint(ended.fingers[0].path.front().position, 0.2, 0.2);
    expectPoint(ended.fingers[0].path.back().position, 0.9, 0.8);
    const TouchGesture lost = gesture(TouchGestureKind::drag, {});
    const TouchGesture rebuilt =
        gestureDragged(lost, GestureHandleKind::start, {0, 0}, Rect{0, 0, 100, 100}, {{0.5, 0.5}, {0.75, 0.25}});
    expectPoint(rebuilt.fingers[0].path.back().position, 0.75, 0.25);
}

TEST(TouchGestureEditing, HandlesByKindScaledWithTheCanvas) {
    const TouchFinger line = finger({{0.25, 0.5}, {0.5, 0.5}, {0.75, 0.5}});
    const Rect content{0, 0, 960, 540};
    const struct {
        TouchGestureKind kind;
        std::vector<TouchFinger> fingers;
        std::vector<GestureHandleKind> handles;
    } cases[] = {
        {TouchGestureKind::drag, {line}, {GestureHandleKind::move, GestureHandleKind::start, GestureHandleKind::end}},
        {TouchGestureKind::swipe, {line}, {GestureHandleKind::move}},
        {TouchGestureKind::drag, {}, {GestureHandleKind::move}},
        {TouchGestureKind::drag, {TouchFinger{}}, {GestureHandleKind::move}},
    };
    for (const auto& c : cases) {
        const auto handles = gestureHandles(gesture(c.kind, c.fingers), content, 540);
        std::vector<GestureHandleKind> kinds;
        for (const auto& h : handles) kinds.push_back(h.kind);
        EXPECT_EQ(kinds, c.handles);
    }
    // On a canvas 540 points high the move handle is 13 points across, the ends 0.8 of that.
    const auto handles = gestureHandles(gesture(TouchGestureKind::drag, {line}), content, 540);
    EXPECT_NEAR(handles[0].diameter, 13, kEps);
    EXPECT_NEAR(handles[1].diameter, 10.4, kEps);
    expectPoint(handles[0].center, 480, 270);
    expectPoint(handles[1].center, 240, 270);
    expectPoint(handles[2].center, 720, 270);
    // The frontmost handle under the pointer; a press beside every circle misses.
    EXPECT_EQ(gestureHandleAt(handles, {244, 272}), GestureHandleKind::start);
    EXPECT_EQ(gestureHandleAt(handles, {480, 276}), GestureHandleKind::move);
    EXPECT_EQ(gestureHandleAt(handles, {480, 290}), std::nullopt);
}

// Handles drawn 9 to 12 points across on a small canvas are hit within 12 points of their centre;
// where a drawn circle and a neighbour's hit area meet, the circle wins.
TEST(TouchGestureEditing, SmallHandlesAreHitWithinTwentyFourPoints) {
    const Rect content{0, 0, 888, 500};
    const TouchFinger line = finger({{0.25, 0.5}, {0.75, 0.5}});
    const auto handles = gestureHandles(gesture(TouchGestureKind::drag, {line}), content, 500);
    ASSERT_EQ(handles.size(), 3u);
    ASSERT_LT(handles[0].diameter, 13);  // drawn as the scale gives
    ASSERT_LT(handles[1].diameter, 10);
    struct Case {
        Point at;
        std::optional<GestureHandleKind> hit;
    };
    const Point move = handles[0].center;
    const Point start = handles[1].center;
    for (const Case& c : {Case{{move.x + 11.5, move.y}, GestureHandleKind::move},
                          Case{{move.x, move.y - 11.5}, GestureHandleKind::move},
                          Case{{move.x + 8, move.y + 8}, GestureHandleKind::move},
                          Case{{move.x + 12.5, move.y}, std::nullopt},
                          Case{{start.x - 11.5, start.y}, GestureHandleKind::start},
                          Case{{start.x, start.y + 12.5}, std::nullopt}}) {
        SCOPED_TRACE(c.at.x - move.x);
        EXPECT_EQ(gestureHandleAt(handles, c.at), c.hit);
    }
    // An end handle drawn over the move handle's hit area keeps its drawn circle.
    std::vector<GestureHandle> close{{GestureHandleKind::move, {100, 100}, 10}, {GestureHandleKind::end, {112, 100}, 8}};
    EXPECT_EQ(gestureHandleAt(close, {104, 100}), GestureHandleKind::move);
    EXPECT_EQ(gestureHandleAt(close, {109, 100}), GestureHandleKind::end);
    EXPECT_EQ(gestureHandleAt(close, {106.5, 100}), GestureHandleKind::end);  // both hit areas: the front one
}

}  // namespace
}  // namespace zelvo::editor
