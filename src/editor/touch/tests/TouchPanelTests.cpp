// The Touch panel as a person uses it, offscreen over an editor with known values: adding gestures
// at the playhead, the list by start time, selecting and deleting, the selected gesture's kind,
// fingers, direction and duration, and the style; each with its undo steps, usage events and stored
// preference. Gestures made here and on the timeline's lane come out the same.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <functional>

#include "editor/controls/AlphaColorWell.h"
#include "editor/controls/ValueSlider.h"
#include "editor/controls/ToggleSwitch.h"
#include "editor/kit/testing/PanelFixture.h"
#include "editor/panels/tests/PanelInput.h"
#include "editor/panels/tests/SliderDrag.h"
#include "editor/timeline/LaneOperations.h"
#include "editor/touch/TouchButtons.h"
#include "editor/touch/TouchEdits.h"
#include "editor/touch/TouchGestureList.h"
#include "editor/touch/TouchPanel.h"
#include "editor/touch/TouchPanels.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using testing::settle;
using K = TouchGestureKind;
using D = TouchDirection;
using Slider = TouchPanel::StyleSlider;

// Fingers without their ids, which every synthesis draws afresh.
std::vector<std::vector<TouchPathPoint>> paths(const std::vector<TouchFinger>& fingers) {
    std::vector<std::vector<TouchPathPoint>> out;
    for (const TouchFinger& f : fingers) out.push_back(f.path);
    return out;
}
std::vector<std::vector<TouchPathPoint>> paths(const TouchGesture& g) { return paths(g.fingers); }

struct TouchFixture : testing::PanelFixture {
    PanelRegistry registry;
    TouchPanel* panel = nullptr;

    TouchFixture() {
        registerTouchPanels(registry);
        panel = qobject_cast<TouchPanel*>(mount(*registry.panel(RightPanelMode::touch)));
        settle();
    }
    const std::vector<TouchGesture>& gestures() const { return editor->timeline().touchGestures(); }
    const TouchGesture& only() const { return gestures().at(0); }
    std::size_t eventCount(const std::string& name) const { return analyticsClient.named(name).size(); }
    std::string lastKind(const std::string& name) const {
        const auto events = analyticsClient.named(name);
        return events.empty() ? std::string() : std::get<std::string>(events.back().properties.at("kind"));
    }
    // Pressing "Add" for `kind` at `playhead`.
    const TouchGesture& add(K kind, double playhead) {
        editor->setPlayhead(playhead);
        testing::click(panel->addButton(kind));
        return gestures().back();
    }
    // A gesture placed directly, selected.
    const TouchGesture& place(K kind, double start) {
        TouchGesture g = TouchGesture::made(kind, start);
        auto list = gestures();
        list.push_back(g);
        editor->timeline().setTouchGestures(list);
        editor->setSelectedTouchGestureID(g.id);
        settle();
        return gestures().back();
    }
    touch::TouchGestureListView* list() const { return panel->gestureList(); }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list()->gestures()->rowCount(); ++i)
            out << list()->gestures()->row(i).label + QStringLiteral(" | ") + list()->gestures()->row(i).timing;
        return out;
    }
    void pressRow(int row, bool trash = false) {
        const QRect r = list()->visualRect(list()->gestures()->index(row));
        const QPoint at = trash ? list()->trashRect(row).center() : QPoint(r.left() + 40, r.center().y());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    bool shown(QWidget* w) const { return w->isVisibleTo(panel); }
};

// ---- adding and listing -------------------------------------------------------------------------

TEST(TouchPanel, AProjectWithoutGesturesShowsTheAddButtonsAndTheStyleOnly) {
    TouchFixture f;
    ASSERT_TRUE(f.panel);
    EXPECT_FALSE(f.shown(f.panel->listSection()));
    EXPECT_FALSE(f.shown(f.panel->timingSection()));
    EXPECT_TRUE(f.shown(f.panel->styleSection()));
    QStringList titles;
    for (K kind : kTouchGestureKinds) titles << f.panel->addButton(kind)->text();
    EXPECT_EQ(titles, (QStringList{"Tap", "Double tap", "Press & hold", "Drag", "Swipe", "Pinch", "Spread", "Rotate"}));
    EXPECT_TRUE(f.panel->helpText()->text().startsWith(QStringLiteral("New gestures land on the Touch track")));
}

TEST(TouchPanel, AddingMakesTheKindsDefaultsAtThePlayheadSelectedWithOneUndoStepAndAnEvent) {
    const struct {
        K kind;
        double duration;
        int fingers;
        const char* raw;
    } cases[] = {{K::tap, 0.4, 1, "tap"},     {K::doubleTap, 0.5, 1, "doubleTap"}, {K::longPress, 1.2, 1, "longPress"},
                 {K::drag, 0.8, 1, "drag"},   {K::swipe, 0.8, 1, "swipe"},         {K::pinch, 0.8, 2, "pinch"},
                 {K::spread, 0.8, 2, "spread"}, {K::rotate, 0.8, 2, "rotate"}};
    TouchFixture f;
    for (const auto& c : cases) {
        const std::size_t undo = f.editor->undoDepth();
        const TouchGesture& g = f.add(c.kind, 12.5);
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(g.kind, c.kind);
        EXPECT_DOUBLE_EQ(g.startTime, 12.5);
        EXPECT_DOUBLE_EQ(g.duration, c.duration);
        EXPECT_EQ(g.fingerCount, c.fingers);
        EXPECT_EQ(g.direction, D::up);
        EXPECT_NEAR(g.center().x, 0.5, 1e-9);
        EXPECT_NEAR(g.center().y, 0.5, 1e-9);
        EXPECT_EQ(f.editor->selectedTouchGestureID(), g.id);
        EXPECT_EQ(f.editor->undoDepth(), std::min(undo + 1, EditorState::maxUndoLevels));
        EXPECT_EQ(f.lastKind("Touch Gesture Added"), c.raw);
        EXPECT_DOUBLE_EQ(f.editor->playhead(), 12.5);
    }
    EXPECT_EQ(f.eventCount("Touch Gesture Added"), std::size(cases));
    EXPECT_TRUE(f.shown(f.panel->listSection()));
    EXPECT_TRUE(f.shown(f.panel->timingSection()));
}

// A gesture added near the end starts early enough to end with the timeline.
TEST(TouchPanel, AGestureAddedAtTheEndFitsInsideTheTimeline) {
    TouchFixture f;
    f.editor->timeline().setDuration(20);
    EXPECT_DOUBLE_EQ(f.add(K::longPress, 19.9).startTime, 20 - 1.2);
    EXPECT_DOUBLE_EQ(f.add(K::tap, 20).startTime, 20 - 0.4);
    EXPECT_DOUBLE_EQ(f.add(K::swipe, 3).startTime, 3);
}

TEST(TouchPanel, TheListIsByStartTimeWithEqualStartsInTheOrderAdded) {
    TouchFixture f;
    const Uuid late = f.add(K::tap, 30).id;
    const Uuid early = f.add(K::pinch, 10).id;
    const Uuid second = f.add(K::swipe, 10).id;
    f.place(K::drag, 65.3);
    ASSERT_EQ(f.gestures().size(), 4u);
    EXPECT_EQ(f.gestures()[0].id, late);  // the stored order is the order of adding
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("Pinch · 2 fingers | 0:10.0 · 0.8s"),
                                     QStringLiteral("Swipe up | 0:10.0 · 0.8s"), QStringLiteral("Tap | 0:30.0 · 0.4s"),
                                     QStringLiteral("Drag | 1:05.3 · 0.8s")}));
    EXPECT_EQ(f.list()->gestures()->row(0).id, early);
    EXPECT_EQ(f.list()->gestures()->row(1).id, second);
    EXPECT_EQ(f.list()->gestures()->selectedRow(), 3);
    EXPECT_EQ(f.list()->height(), 4 * f.list()->rowHeight());
}

TEST(TouchPanel, PressingARowSelectsItAndPutsThePlayheadInItsMiddleWithoutUndoOrEvent) {
    TouchFixture f;
    f.editor->timeline().setDuration(20);
    f.place(K::longPress, 4.0);
    f.place(K::drag, 19.8);
    f.editor->setSelectedTouchGestureID(std::nullopt);
    settle();
    const std::size_t undo = f.editor->undoDepth();
    const std::size_t events = f.analyticsClient.events.size();

    f.pressRow(0);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), f.gestures()[0].id);
    EXPECT_NEAR(f.editor->playhead(), 4.6, 1e-9);
    EXPECT_EQ(f.list()->gestures()->selectedRow(), 0);
    // The middle past the end: the playhead stops at the end.
    f.pressRow(1);
    EXPECT_DOUBLE_EQ(f.editor->playhead(), 20);
    EXPECT_EQ(f.editor->undoDepth(), undo);
    f.advance(1s);
    EXPECT_EQ(f.analyticsClient.events.size(), events);
}

TEST(TouchPanel, TheTrashDeletesItsRowsGestureAndClearsTheSelectionOnlyForThatOne) {
    TouchFixture f;
    f.add(K::tap, 1);
    const Uuid second = f.add(K::rotate, 2).id;  // selected
    const std::size_t undo = f.editor->undoDepth();

    f.pressRow(0, true);
    ASSERT_EQ(f.gestures().size(), 1u);
    EXPECT_EQ(f.only().id, second);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), second);
    EXPECT_EQ(f.lastKind("Touch Gesture Deleted"), "tap");

    f.pressRow(0, true);
    EXPECT_TRUE(f.gestures().empty());
    EXPECT_EQ(f.editor->selectedTouchGestureID(), std::nullopt);
    EXPECT_EQ(f.lastKind("Touch Gesture Deleted"), "rotate");
    EXPECT_EQ(f.editor->undoDepth(), undo + 2);
    EXPECT_FALSE(f.shown(f.panel->listSection()));

    f.editor->undo();
    settle();
    ASSERT_EQ(f.gestures().size(), 1u);
    EXPECT_EQ(f.only().id, second);
}

TEST(TouchPanel, UndoingAnAddLeavesNoHighlightedRowAndNoTimingSection) {
    TouchFixture f;
    f.add(K::tap, 1);
    const Uuid added = f.add(K::swipe, 2).id;
    f.editor->undo();
    settle();
    EXPECT_EQ(f.gestures().size(), 1u);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), added);  // the id stays, naming nothing
    EXPECT_EQ(f.list()->gestures()->selectedRow(), std::nullopt);
    EXPECT_FALSE(f.shown(f.panel->timingSection()));
}

// ---- the selected gesture -----------------------------------------------------------------------

TEST(TouchPanel, TheSelectedGestureShowsItsKindStartAndTheRowsItsKindHas) {
    const struct {
        K kind;
        bool fingers;
        int minimum, maximum;
        bool direction;
    } cases[] = {{K::tap, true, 1, 5, false},   {K::doubleTap, true, 1, 5, false}, {K::longPress, true, 1, 5, false},
                 {K::drag, false, 1, 1, false}, {K::swipe, true, 1, 5, true},      {K::pinch, true, 2, 5, false},
                 {K::spread, true, 2, 5, false}, {K::rotate, false, 2, 2, false}};
    TouchFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(touchKindInfo(c.kind).title));
        f.place(c.kind, 5);
        EXPECT_EQ(f.panel->startText()->text(), QStringLiteral("Starts at 0:05.0 · drag on the timeline to move"));
        for (K k : kTouchGestureKinds) EXPECT_EQ(f.panel->kindCell(k)->isCurrent(), k == c.kind);
        EXPECT_EQ(f.shown(f.panel->fingersRow()), c.fingers);
        EXPECT_EQ(f.panel->fingerStepper()->minimum(), c.minimum);
        EXPECT_EQ(f.panel->fingerStepper()->maximum(), c.maximum);
        EXPECT_EQ(f.shown(f.panel->directionRow()), c.direction);
    }
}

TEST(TouchPanel, ThePressedKindConvertsWithOneUndoStepAndOneDebouncedEventTheSameKindDoesNothing) {
    TouchFixture f;
    f.add(K::swipe, 3);
    f.advance(1s);
    const std::size_t undo = f.editor->undoDepth();
    const TouchGesture before = f.only();

    testing::click(f.panel->kindCell(K::swipe));
    EXPECT_EQ(f.only(), before);
    EXPECT_EQ(f.editor->undoDepth(), undo);

    testing::click(f.panel->kindCell(K::tap));
    EXPECT_EQ(f.only().kind, K::tap);
    EXPECT_DOUBLE_EQ(f.only().duration, 0.4);
    EXPECT_EQ(f.editor->undoDepth(), undo + 1);
    EXPECT_TRUE(f.panel->kindCell(K::tap)->isCurrent());
    f.advance(400ms);
    EXPECT_EQ(f.eventCount("Touch Gesture Edited"), 0u);
    f.advance(100ms);
    EXPECT_EQ(f.eventCount("Touch Gesture Edited"), 1u);
    EXPECT_EQ(f.lastKind("Touch Gesture Edited"), "tap");
    f.editor->undo();
    EXPECT_EQ(f.only(), before);
}

TEST(TouchPanel, AFingerEditIsClampedToTheKindAndTakesOneUndoStep) {
    const struct {
        K kind;
        int asked, stored;
    } cases[] = {{K::tap, 7, 5}, {K::spread, 1, 2}, {K::swipe, 3, 3}};
    TouchFixture f;
    for (const auto& c : cases) {
        f.place(c.kind, 5);
        const std::size_t undo = f.editor->undoDepth();
        emit f.panel->fingerStepper()->valueEdited(c.asked);
        settle();
        EXPECT_EQ(f.gestures().back().fingerCount, c.stored);
        EXPECT_EQ(f.gestures().back().fingers.size(), std::size_t(c.stored));
        EXPECT_EQ(f.editor->undoDepth(), undo + 1);
        EXPECT_EQ(f.panel->fingerStepper()->text(), QString::number(c.stored));
    }
    // The stepper's buttons step by one within the range.
    f.place(K::pinch, 5);
    testing::click(f.panel->fingerStepper()->upButton());
    EXPECT_EQ(f.gestures().back().fingerCount, 3);
    testing::click(f.panel->fingerStepper()->downButton());
    EXPECT_EQ(f.gestures().back().fingerCount, 2);
    EXPECT_FALSE(f.panel->fingerStepper()->downButton()->isEnabled());
}

TEST(TouchPanel, ADirectionKeepsTheFingerCountAndTheCentre) {
    TouchFixture f;
    f.place(K::swipe, 5);
    TouchGesture moved = f.only();
    moved.move({0.3, 0.7});
    f.editor->timeline().setTouchGestures({moved});
    settle();
    emit f.panel->fingerStepper()->valueEdited(3);
    settle();
    const std::size_t undo = f.editor->undoDepth();

    testing::click(f.panel->directionButton(D::right));
    const TouchGesture& g = f.only();
    EXPECT_EQ(g.direction, D::right);
    EXPECT_EQ(g.fingerCount, 3);
    EXPECT_NEAR(g.center().x, 0.3, 1e-9);
    EXPECT_NEAR(g.center().y, 0.7, 1e-9);
    ASSERT_EQ(g.fingers.size(), 3u);
    for (const TouchFinger& finger : g.fingers) {  // each moves 0.2 to the right
        EXPECT_NEAR(finger.path.back().position.x - finger.path.front().position.x, 0.2, 1e-9);
        EXPECT_NEAR(finger.path.back().position.y, finger.path.front().position.y, 1e-9);
    }
    EXPECT_TRUE(f.panel->directionButton(D::right)->isCurrent());
    EXPECT_FALSE(f.panel->directionButton(D::up)->isCurrent());
    EXPECT_EQ(f.editor->undoDepth(), undo + 1);
    f.advance(500ms);
    EXPECT_EQ(f.lastKind("Touch Gesture Edited"), "swipe");
}

TEST(TouchPanel, ADurationDragStretchesThePathsInOneUndoStepAndOneEvent) {
    TouchFixture f;
    f.add(K::swipe, 10);
    f.advance(1s);
    const std::size_t undo = f.editor->undoDepth();
    const double lastTime = f.only().fingers[0].path.back().time;
    ASSERT_DOUBLE_EQ(lastTime, 0.8);

    // 0.8 s to 2.0 s on the 0.2 to 3.0 slider, in many steps.
    std::vector<double> steps;
    for (double v = 0.8; v <= 2.0 + 1e-9; v += 0.05) steps.push_back((v - 0.2) / 2.8);
    testing::drag(f.panel->durationRow(), steps);
    settle();
    EXPECT_NEAR(f.only().duration, 2.0, 1e-3);
    EXPECT_NEAR(f.only().fingers[0].path.back().time, f.only().duration, 1e-9);
    EXPECT_EQ(f.editor->undoDepth(), undo + 1);
    EXPECT_EQ(f.panel->durationRow()->readoutText(), QStringLiteral("2.0s"));
    f.advance(500ms);
    EXPECT_EQ(f.eventCount("Touch Gesture Edited"), 1u);
    f.editor->undo();
    EXPECT_DOUBLE_EQ(f.only().duration, 0.8);
}

// A longer duration stops at the timeline's end.
TEST(TouchPanel, ADurationStopsAtTheTimelinesEnd) {
    TouchFixture f;
    f.editor->timeline().setDuration(20);
    f.place(K::drag, 19);
    testing::drag(f.panel->durationRow(), {1.0});
    settle();
    EXPECT_DOUBLE_EQ(f.only().duration, 1.0);
    EXPECT_DOUBLE_EQ(f.only().startTime, 19);
}

TEST(TouchPanel, DeleteGestureRemovesItClearsTheSelectionAndSendsAtOnce) {
    TouchFixture f;
    f.add(K::pinch, 5);
    const Uuid id = f.only().id;
    testing::click(f.panel->deleteButton());
    EXPECT_TRUE(f.gestures().empty());
    EXPECT_EQ(f.editor->selectedTouchGestureID(), std::nullopt);
    EXPECT_EQ(f.lastKind("Touch Gesture Deleted"), "pinch");
    EXPECT_FALSE(f.shown(f.panel->timingSection()));

    f.editor->undo();
    settle();
    ASSERT_EQ(f.gestures().size(), 1u);
    EXPECT_EQ(f.only().id, id);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), std::nullopt);
    EXPECT_FALSE(f.shown(f.panel->timingSection()));
}

// An edit that finds no selected gesture writes nothing and sends nothing.
TEST(TouchPanel, EditsWithoutASelectedGestureDoNothing) {
    TouchFixture f;
    f.add(K::tap, 5);
    f.editor->setSelectedTouchGestureID(Uuid::random());
    settle();
    const TouchGesture before = f.only();
    const std::size_t undo = f.editor->undoDepth();
    touch::gestureKindBinding(*f.editor).write(K::pinch);
    touch::gestureFingerBinding(*f.editor).write(3);
    touch::gestureDurationBinding(*f.editor).write(2);
    EXPECT_EQ(f.only(), before);
    EXPECT_EQ(f.editor->undoDepth(), undo);
    f.advance(1s);
    EXPECT_EQ(f.eventCount("Touch Gesture Edited"), 0u);
}

// ---- style --------------------------------------------------------------------------------------

TEST(TouchPanel, AStyleDragStoresEveryValueInOneUndoStepAndSendsOneEventAfterIt) {
    TouchFixture f;
    const std::size_t undo = f.editor->undoDepth();
    const TouchGesture& g = f.place(K::tap, 1);
    const TouchGesture gesture = g;
    // Each value the drag delivers is stored as the preferred style at once.
    QSlider* slider = f.panel->styleSlider(Slider::size)->slider();
    slider->setSliderDown(true);
    for (const auto& [position, size] : {std::pair{0.0, 14.0}, {0.25, 25.5}, {0.5, 37.0}, {0.75, 48.5}, {1.0, 60.0}}) {
        slider->setValue(int(position * controls::SliderOptions::kResolution));
        EXPECT_DOUBLE_EQ(f.editor->touchSettings().size, size);
        EXPECT_DOUBLE_EQ(f.preferences().loadPreferredTouch().size, size);
    }
    slider->setSliderDown(false);
    settle();
    EXPECT_EQ(f.editor->touchSettings().size, 60);
    EXPECT_EQ(f.editor->undoDepth(), undo + 1);
    f.advance(400ms);
    EXPECT_EQ(f.eventCount("Touch Style Changed"), 0u);
    f.advance(100ms);
    ASSERT_EQ(f.eventCount("Touch Style Changed"), 1u);
    EXPECT_TRUE(f.analyticsClient.named("Touch Style Changed")[0].properties.empty());

    // The undo step takes the style back and nothing else.
    f.editor->undo();
    EXPECT_EQ(f.editor->touchSettings().size, TouchVisualizationSettings{}.size);
    EXPECT_EQ(f.gestures(), std::vector<TouchGesture>{gesture});
}

TEST(TouchPanel, TheStyleReadoutsPrintTheirFormats) {
    TouchFixture f;
    TouchVisualizationSettings s = f.editor->touchSettings();
    s.longPressGrowth = 1.5;
    s.fillOpacity = 0.35;
    s.trailDuration = 0.4;
    s.size = 30;
    s.strokeWidth = 2;
    s.trailWidth = 10;
    f.editor->setTouchSettings(s);
    settle();
    const struct {
        Slider slider;
        const char* text;
    } cases[] = {{Slider::holdGrowth, "1.5×"}, {Slider::fillOpacity, "0.35"}, {Slider::trailLength, "0.40s"},
                 {Slider::size, "30"},        {Slider::outline, "2.0"},      {Slider::trailWidth, "10"}};
    for (const auto& c : cases) EXPECT_EQ(f.panel->styleSlider(c.slider)->readoutText(), QString::fromUtf8(c.text));
}

TEST(TouchPanel, TheMotionTrailSwitchShowsAndHidesItsRowsKeepingTheirValues) {
    TouchFixture f;
    ASSERT_TRUE(f.shown(f.panel->trailRows()));
    testing::drag(f.panel->styleSlider(Slider::trailWidth), {1});
    testing::click(f.panel->trailSwitch());
    EXPECT_FALSE(f.editor->touchSettings().trailEnabled);
    EXPECT_FALSE(f.shown(f.panel->trailRows()));
    testing::click(f.panel->trailSwitch());
    EXPECT_TRUE(f.shown(f.panel->trailRows()));
    EXPECT_EQ(f.editor->touchSettings().trailWidth, 24);
    EXPECT_EQ(f.panel->styleSlider(Slider::trailWidth)->readoutText(), QStringLiteral("24"));

    testing::click(f.panel->rippleSwitch());
    EXPECT_FALSE(f.editor->touchSettings().showRipple);
    f.advance(500ms);
    EXPECT_EQ(f.eventCount("Touch Style Changed"), 1u);
}

TEST(TouchPanel, AHalfTransparentColourKeepsItsOpacity) {
    TouchFixture f;
    f.panel->colorWell()->choose({1, 0.2, 0.1, 0.5});
    settle();
    EXPECT_DOUBLE_EQ(f.editor->touchSettings().color.alpha, 0.5);
    EXPECT_NEAR(f.editor->touchSettings().color.green, 0.2, 1e-3);
    EXPECT_DOUBLE_EQ(f.panel->colorWell()->color().alpha, 0.5);
    EXPECT_DOUBLE_EQ(f.preferences().loadPreferredTouch().color.alpha, 0.5);
}

TEST(TouchPanel, WithPersistenceSuspendedAStyleChangeStaysInMemory) {
    TouchFixture f;
    const TouchVisualizationSettings stored = f.preferences().loadPreferredTouch();
    f.editor->setSuppressPreferencePersistence(true);
    testing::drag(f.panel->styleSlider(Slider::outline), {1});
    settle();
    EXPECT_EQ(f.editor->touchSettings().strokeWidth, 6);
    EXPECT_EQ(f.preferences().loadPreferredTouch(), stored);
}

// ---- one model ----------------------------------------------------------------------------------

// The timeline's lane and the panel make and convert gestures with the same operations, also at
// the timeline's very end and on a timeline shorter than the gesture.
TEST(TouchPanel, GesturesMadeOnTheLaneAndInThePanelAreTheSame) {
    const struct {
        double timeline, playhead;
    } places[] = {{60, 42}, {60, 60}, {0.3, 0.3}};
    for (const auto& place : places) {
        for (K kind : kTouchGestureKinds) {
            SCOPED_TRACE(std::string(touchKindInfo(kind).title) + " at " + std::to_string(place.playhead));
            TouchFixture f;
            f.editor->timeline().setDuration(place.timeline);
            f.editor->setPlayhead(place.playhead);
            editor::addTouchGesture(*f.editor, kind);
            const TouchGesture lane = f.gestures().back();
            const TouchGesture panel = f.add(kind, place.playhead);
            EXPECT_EQ(panel.startTime, lane.startTime);
            EXPECT_LE(lane.startTime + lane.duration, std::max(place.timeline, lane.duration));
            EXPECT_EQ(panel.duration, lane.duration);
            EXPECT_EQ(panel.fingerCount, lane.fingerCount);
            EXPECT_EQ(panel.direction, lane.direction);
            EXPECT_EQ(paths(panel), paths(lane));

            // Converted to a swipe: on the lane, and in the panel.
            editor::changeGestureKind(*f.editor, lane.id, K::swipe);
            f.editor->setSelectedTouchGestureID(panel.id);
            settle();
            testing::click(f.panel->kindCell(K::swipe));
            ASSERT_EQ(f.gestures().size(), 2u);
            EXPECT_EQ(f.gestures()[0].duration, f.gestures()[1].duration);
            EXPECT_EQ(f.gestures()[0].fingerCount, f.gestures()[1].fingerCount);
            EXPECT_EQ(paths(f.gestures()[0]), paths(f.gestures()[1]));
        }
    }
}

}  // namespace
}  // namespace zelvo
