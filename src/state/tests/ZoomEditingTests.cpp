#include <gtest/gtest.h>

#include "accounts/AnalyticsService.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/ZoomEditing.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/testing/StateFixture.h"

#include <limits>

namespace zelvo {
namespace {

using testing::StateFixture;
using EK = CursorEvent::EventType::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CursorEvent eventAt(double t, EK kind = EK::leftClick) {
    CursorEvent e;
    e.id = Uuid::random();
    e.timestamp = t;
    e.type.kind = kind;
    return e;
}

struct Zooms : ::testing::Test, StateFixture {
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    testing::RecordingAnalyticsClient analyticsClient;
    AnalyticsService analytics{analyticsClient, *store, timers, "token", "http://127.0.0.1:1"};
    std::unique_ptr<EditorState> editor;
    std::vector<CursorEvent> events{eventAt(1), eventAt(2, EK::move), eventAt(3), eventAt(5), eventAt(9)};

    Zooms() {
        editor = std::make_unique<EditorState>(
            preferences(), EditorServices{&clock, &timers, nullptr, nullptr, nullptr, nullptr, &analytics});
        editor->setSuppressPreferencePersistence(true);
        CursorSettings settings = editor->cursorSettings();
        settings.clickZoomDuration = 1.5;
        editor->setCursorSettings(settings);
        timeline().setDuration(10);
        timeline().setCursorEvents(events);
    }
    Timeline& timeline() { return editor->timeline(); }
    void select(std::size_t index) { editor->selectZoomEvent(events[index].id); }
    std::vector<double> times() const {
        std::vector<double> out;
        for (const auto& e : editor->timeline().cursorEvents()) out.push_back(e.timestamp);
        return out;
    }
};

TEST(ZoomChanges, StartAndLengthKeepTheirFloorsAlsoForNaN) {
    const struct {
        double v, start, length;
    } cases[] = {{3, 3, 3}, {0, 0, 0.2}, {-2, 0, 0.2}, {kNaN, 0, 0.2}, {0.1, 0.1, 0.2}, {12, 12, 12}};
    for (const auto& c : cases) {
        CursorEvent e = eventAt(4);
        setZoomStart(e, c.v);
        setZoomLength(e, c.v);
        EXPECT_DOUBLE_EQ(e.timestamp, c.start) << c.v;
        EXPECT_DOUBLE_EQ(*e.zoomDurationOverride, c.length) << c.v;
        clearZoomLength(e);
        EXPECT_FALSE(e.zoomDurationOverride);
    }
}

TEST_F(Zooms, TheSelectedZoomIsACopyOfTheEventWithItsID) {
    EXPECT_FALSE(selectedZoom(*editor));
    select(3);
    ASSERT_TRUE(selectedZoom(*editor));
    EXPECT_EQ(selectedZoom(*editor)->id, events[3].id);
    editor->setSelectedZoomEventID(Uuid::random());
    EXPECT_FALSE(selectedZoom(*editor));
    const auto revision = timeline().cursorEventsRevision();
    EXPECT_FALSE(updateSelectedZoom(*editor, [](CursorEvent& e) { setZoomStart(e, 7); }));
    EXPECT_EQ(timeline().cursorEventsRevision(), revision);
}

TEST_F(Zooms, MovingAStartKeepsTheEventsInTimeOrder) {
    const struct {
        std::size_t index;
        double start;
        std::vector<double> times;
        std::size_t newIndex;
    } cases[] = {
        {3, 0.5, {0.5, 1, 2, 3, 9}, 0},  {0, 6, {2, 3, 5, 6, 9}, 3},  {2, 3.5, {1, 2, 3.5, 5, 9}, 2},
        {0, 5, {2, 3, 5, 5, 9}, 2},      {4, 1, {1, 1, 2, 3, 5}, 1},  {1, 20, {1, 3, 5, 9, 20}, 4},
        {2, -4, {0, 1, 2, 5, 9}, 0},
    };
    for (const auto& c : cases) {
        timeline().setCursorEvents(events);
        select(c.index);
        const auto revision = timeline().cursorEventsRevision();
        ASSERT_TRUE(updateSelectedZoom(*editor, [&](CursorEvent& e) { setZoomStart(e, c.start); }));
        EXPECT_EQ(times(), c.times) << c.index << " to " << c.start;
        EXPECT_EQ(timeline().cursorEvents()[c.newIndex].id, events[c.index].id) << c.index << " to " << c.start;
        EXPECT_EQ(timeline().cursorEventsRevision(), revision + 1);
    }
    // A list out of order from an older project comes out sorted.
    std::vector<CursorEvent> shuffled{eventAt(4), eventAt(1), eventAt(3)};
    timeline().setCursorEvents(shuffled);
    editor->selectZoomEvent(shuffled[0].id);
    updateSelectedZoom(*editor, [](CursorEvent& e) { setZoomLength(e, 2); });
    EXPECT_EQ(times(), (std::vector<double>{1, 3, 4}));
}

TEST_F(Zooms, TheStartRangeCoversTheTimelineAndTheZoomsEnd) {
    CursorEvent e = eventAt(3);
    EXPECT_DOUBLE_EQ(zoomStartRangeEnd(timeline(), e, editor->cursorSettings()), 10);
    e.timestamp = 9;
    e.zoomDurationOverride = 4;
    EXPECT_DOUBLE_EQ(zoomStartRangeEnd(timeline(), e, editor->cursorSettings()), 13);
    timeline().setDuration(0.02);
    e.timestamp = 0;
    e.zoomDurationOverride = 0.05;
    EXPECT_DOUBLE_EQ(zoomStartRangeEnd(timeline(), e, editor->cursorSettings()), 0.1);
}

TEST_F(Zooms, AStartDragTakesOneUndoStepAndItsRangeDoesNotGrow) {
    select(4);  // at 9 with the default 1.5: the range ends at 10.5
    ZoomTimingDrag drag(ZoomTimingDrag::Field::start);
    EXPECT_DOUBLE_EQ(drag.startRangeEnd(*editor), 10.5);
    for (double v : {9.5, 10.0, 10.5, 11.0, 14.0}) drag.change(*editor, v);
    EXPECT_TRUE(drag.isDragging());
    EXPECT_DOUBLE_EQ(drag.startRangeEnd(*editor), 10.5);
    EXPECT_DOUBLE_EQ(selectedZoom(*editor)->timestamp, 10.5);
    EXPECT_EQ(editor->undoDepth(), 1u);
    EXPECT_TRUE(analyticsClient.named("Cursor Zoom Timing Edited").empty());
    drag.end(*editor);
    EXPECT_FALSE(drag.isDragging());
    EXPECT_DOUBLE_EQ(drag.startRangeEnd(*editor), 12);  // the next drag starts from where this one ended
    const auto sent = analyticsClient.named("Cursor Zoom Timing Edited");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.at("field"), AnalyticsValue(std::string("start")));
    EXPECT_EQ(sent[0].properties.at("value"), AnalyticsValue(10.5));
    editor->undo();
    EXPECT_EQ(timeline().cursorEvents(), events);
}

TEST_F(Zooms, ALengthDragAndTheResetEachTakeOneUndoStep) {
    select(2);
    ZoomTimingDrag drag(ZoomTimingDrag::Field::length);
    for (double v : {1.0, 0.5, 0.0}) drag.change(*editor, v);
    EXPECT_DOUBLE_EQ(*selectedZoom(*editor)->zoomDurationOverride, 0.2);
    drag.end(*editor);
    const auto sent = analyticsClient.named("Cursor Zoom Timing Edited");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties.at("field"), AnalyticsValue(std::string("length")));
    EXPECT_EQ(sent[0].properties.at("value"), AnalyticsValue(0.2));
    resetZoomDuration(*editor, events[2].id);
    EXPECT_FALSE(selectedZoom(*editor)->zoomDurationOverride);
    EXPECT_EQ(editor->undoDepth(), 2u);
    const auto reset = analyticsClient.named("Cursor Zoom Duration Reset");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].properties.at("default"), AnalyticsValue(1.5));
    // Without a zoom the drag's end still reports, with the defaults.
    editor->setSelectedZoomEventID(std::nullopt);
    ZoomTimingDrag none(ZoomTimingDrag::Field::length);
    none.change(*editor, 3);
    none.end(*editor);
    EXPECT_EQ(editor->undoDepth(), 2u);
    EXPECT_EQ(analyticsClient.named("Cursor Zoom Timing Edited").back().properties.at("value"), AnalyticsValue(1.5));
}

}  // namespace
}  // namespace zelvo
