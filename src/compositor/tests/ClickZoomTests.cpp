#include "compositor/TarnwickInstruction.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using Style = AnimationSettings::ScreenAnimationStyle;
using Kind = CursorEvent::EventType::Kind;

CursorEvent event(double t, Kind kind = Kind::leftClick, Point p = {0.5, 0.5}) {
    CursorEvent e;
    e.timestamp = t;
    e.type.kind = kind;
    e.position = p;
    return e;
}

TEST(ClickZoomTiming, WorkedExamples) {
    struct Case {
        double duration;
        std::optional<double> override;
        Style style;
        double zoomIn, zoomOut, hold;
    } cases[] = {
        {1.0, {}, Style::focused, 0.1, 0.15, 0.75},
        {1.0, {}, Style::smooth, 0.18, 0.22, 0.6},
        {0.2, {}, Style::smooth, 0.036, 0.044, 0.12},
        {1.0, 3.0, Style::smooth, 0.4, 0.5, 2.1},
    };
    for (const auto& c : cases) {
        auto click = event(10);
        click.zoomDurationOverride = c.override;
        const auto t = clickZoomTiming(click, c.duration, c.style);
        EXPECT_NEAR(t.zoomIn, c.zoomIn, 1e-9);
        EXPECT_NEAR(t.zoomOut, c.zoomOut, 1e-9);
        EXPECT_NEAR(t.hold, c.hold, 1e-9);
    }
    EXPECT_NEAR(clickZoomEnd(event(10), 1.0, Style::focused), 10.9, 1e-9);
    EXPECT_NEAR(clickZoomEnd(event(10), 1.0, Style::smooth), 10.82, 1e-9);
}

TEST(ClickZoomBursts, GroupingAndMerging) {
    // 0.5 s apart: one builder; 0.51 s apart: two builders merged into one burst by the zoom end.
    EXPECT_EQ(buildClickZoomBursts(std::vector{event(1), event(1.5)}, 1, Style::smooth).size(), 1u);
    auto merged = buildClickZoomBursts(std::vector{event(1), event(1.51)}, 1, Style::smooth);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].events.size(), 2u);
    // Far apart: two bursts.
    EXPECT_EQ(buildClickZoomBursts(std::vector{event(1), event(5)}, 1, Style::smooth).size(), 2u);

    std::vector<CursorEvent> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(event(i * 0.3));
    chain.push_back(event(0.1, Kind::leftRelease));
    chain.push_back(event(0.2, Kind::move));
    const auto bursts = buildClickZoomBursts(chain, 1, Style::smooth);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].events.size(), 10u);
    EXPECT_DOUBLE_EQ(bursts[0].first.timestamp, 0);
    EXPECT_DOUBLE_EQ(bursts[0].last.timestamp, 2.7);
}

TEST(ClickZoomState, SmoothSingleAndDoubleClick) {
    CursorSettings cursor;
    cursor.clickZoomEnabled = true;
    cursor.clickZoomScale = 2;
    cursor.clickZoomDuration = 1;
    cursor.clickZoomShrinkCamera = true;
    cursor.clickZoomCameraShrinkScale = 0.6;
    const std::vector single{event(10)};
    const auto bursts = buildClickZoomBursts(single, 1, Style::smooth);
    const auto at = [&](double t) { return clickZoomState(bursts, single, cursor, Style::smooth, t); };
    EXPECT_FALSE(at(9.99));
    EXPECT_NEAR(at(10.09)->scale, 1.5, 1e-9);
    EXPECT_NEAR(at(10.09)->cameraScale, 0.8, 1e-9);
    EXPECT_NEAR(at(10.3)->scale, 2, 1e-9);
    EXPECT_NEAR(at(10.3)->cameraScale, 0.6, 1e-9);
    EXPECT_NEAR(at(10.59)->scale, 2, 1e-9);
    EXPECT_LT(at(10.7)->scale, 2);
    EXPECT_FALSE(at(10.82));

    const std::vector two{event(10), event(10.4)};
    const auto b2 = buildClickZoomBursts(two, 1, Style::smooth);
    EXPECT_NEAR(clickZoomState(b2, two, cursor, Style::smooth, 10.99)->scale, 2, 1e-9);
    EXPECT_LT(clickZoomState(b2, two, cursor, Style::smooth, 11.1)->scale, 2);
    EXPECT_FALSE(clickZoomState(b2, two, cursor, Style::smooth, 11.22));

    cursor.clickZoomEnabled = false;
    EXPECT_FALSE(at(10.3));
}

TEST(ClickZoomState, FocusOutsideTheCapturedAreaGivesNoZoom) {
    CursorSettings cursor;
    cursor.clickZoomScale = 2;
    cursor.clickZoomDuration = 1;
    const std::vector events{event(10, Kind::leftClick, {1.06, 0.5})};
    const auto bursts = buildClickZoomBursts(events, 1, Style::smooth);
    EXPECT_FALSE(clickZoomState(bursts, events, cursor, Style::smooth, 10.3));
}

TEST(CursorInterpolation, EndsFallbackAndUnknownPositions) {
    const std::vector events{event(1, Kind::move, {0.1, 0.1}), event(2, Kind::move, {0.3, 0.3}),
                             event(2, Kind::move, {0.4, 0.4}), event(3, Kind::move, {-1, -1}),
                             event(4, Kind::move, {0.8, 0.8})};
    const Point fallback{0.9, 0.9};
    EXPECT_EQ(interpolatedCursorPosition(events, 0.5, fallback), fallback);
    EXPECT_EQ(interpolatedCursorPosition(events, 1, fallback), (Point{0.1, 0.1}));
    EXPECT_EQ(interpolatedCursorPosition(events, 2, fallback), (Point{0.4, 0.4}));  // the last of a tie
    EXPECT_EQ(interpolatedCursorPosition(events, 9, fallback), (Point{0.8, 0.8}));
    // The sample without a position is skipped: between 2 s and 4 s the curve stays inside.
    const Point mid = interpolatedCursorPosition(events, 3, fallback);
    EXPECT_GT(mid.x, 0.4);
    EXPECT_LT(mid.x, 0.8);
}

TEST(ViewKeyframes, EasingAndInterpolation) {
    struct Case {
        ViewKeyframe::ViewEasing easing;
        double e;
    } cases[] = {{ViewKeyframe::ViewEasing::easeIn, 0.25},
                 {ViewKeyframe::ViewEasing::easeOut, 0.75},
                 {ViewKeyframe::ViewEasing::easeInOut, 0.5},
                 {ViewKeyframe::ViewEasing::spring, 0.5},
                 {ViewKeyframe::ViewEasing::linear, 0.5}};
    const Uuid layer = Uuid::random(), onlyB = Uuid::random();
    for (const auto& c : cases) {
        ViewKeyframe a, b;
        a.time = 2;
        b.time = 4;
        b.easing = c.easing;
        a.layerStates[layer] = {{0, 0}, {1, 1}, 0, true, 0, {}};
        b.layerStates[layer] = {{1, 1}, {1, 1}, 0, false, 1, {}};
        b.layerStates[onlyB] = {{0.3, 0.3}, {0.5, 0.5}, 0, true, 1, {}};
        TarnwickInstructionInputs in;
        in.viewKeyframes = {b, a};  // out of order on purpose
        const TarnwickInstruction ins(in);
        const auto s = ins.interpolatedLayerStates(3);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->at(layer).opacity, c.e, 1e-9);
        EXPECT_EQ(s->at(layer).isVisible, c.e < 0.5);
        EXPECT_EQ(s->at(onlyB).position, (Point{0.3, 0.3}));
        EXPECT_EQ(ins.interpolatedLayerStates(1)->at(layer).opacity, 0);
        EXPECT_EQ(ins.interpolatedLayerStates(4)->at(layer).opacity, 1);
    }
    EXPECT_FALSE(TarnwickInstruction({}).interpolatedLayerStates(1));
}

TEST(TarnwickInstruction, TracksAndScreenUnion) {
    TarnwickInstructionInputs in;
    TarnwickInstruction empty(in);
    ASSERT_TRUE(empty.requiredSourceTrackIDs());
    EXPECT_TRUE(empty.requiredSourceTrackIDs()->empty());
    empty.setCloserOverlay(7, 5, {192, 108});
    EXPECT_EQ(*empty.requiredSourceTrackIDs(), std::vector<std::int32_t>{7});
    EXPECT_EQ(empty.screenUnionFrame({1000, 500}, nullptr), (Rect{0, 0, 1000, 500}));

    ExportLayerInfo screen;
    screen.trackID = 1;
    screen.contentPadding = 0.05;
    in.layerInfos = {screen};
    const TarnwickInstruction one(in);
    const Rect r = one.screenUnionFrame({1000, 500}, nullptr);
    EXPECT_NEAR(r.x(), 50, 1e-9);
    EXPECT_NEAR(r.y(), 25, 1e-9);
    EXPECT_NEAR(r.width(), 900, 1e-9);
    EXPECT_NEAR(r.height(), 450, 1e-9);
}

}  // namespace
}  // namespace zelvo
