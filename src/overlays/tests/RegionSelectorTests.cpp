// The region selector as a person uses it: dragging out, moving and resizing a selection with the
// pointer, typing into the toolbar, picking from its menus, recording and cancelling, and the
// rectangle remembered for the next opening.
#include "overlays/RegionSelector.h"

#include "overlays/RegionToolbar.h"
#include "platform/core/UserDefaults.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <tuple>

namespace zelvo::overlays {
namespace {

void drag(QWidget* w, QPoint from, QPoint to, int steps = 4) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

Rect rectOf(const RegionSelectorCanvas& c) { return c.confirmedRect().value_or(Rect(-1, -1, -1, -1)); }

class SelectorCanvas : public ::testing::Test {
protected:
    RegionSharedState shared;
    std::vector<std::tuple<std::optional<Rect>, bool, int>> completions;
    std::unique_ptr<RegionSelectorCanvas> make(int index, std::optional<Rect> saved = {}, int countdown = 3) {
        auto c = std::make_unique<RegionSelectorCanvas>(
            Size{1440, 900}, [this](std::optional<Rect> r, bool s, int n) { completions.emplace_back(r, s, n); },
            saved, countdown, index, shared);
        c->show();
        return c;
    }
};

TEST_F(SelectorCanvas, ADragOnEmptySpaceMakesTheSelectionAndShowsItsControls) {
    auto canvas = make(0);
    EXPECT_TRUE(canvas->showsHint());
    drag(canvas.get(), {300, 200}, {700, 500});
    EXPECT_EQ(rectOf(*canvas), Rect(300, 200, 400, 300));
    EXPECT_EQ(shared.ownerScreenIndex(), 0);
    EXPECT_FALSE(canvas->showsHint());
    EXPECT_TRUE(canvas->toolbar()->isVisible());
    EXPECT_EQ(canvas->toolbar()->widthField()->text(), "400");
    EXPECT_EQ(canvas->toolbar()->yField()->text(), "200");
    // Placed under the selection, centred on it.
    EXPECT_NEAR(canvas->toolbar()->geometry().center().x(), 500, 1);
    EXPECT_NEAR(canvas->toolbar()->geometry().center().y(), 534, 1);
    // A press without travel on empty space leaves the selection as it was.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(1000, 800));
    EXPECT_EQ(rectOf(*canvas), Rect(300, 200, 400, 300));
}

TEST_F(SelectorCanvas, ATooSmallDrawingIsDroppedEverywhere) {
    auto canvas = make(0);
    drag(canvas.get(), {300, 200}, {320, 400});
    EXPECT_FALSE(canvas->confirmedRect());
    EXPECT_FALSE(shared.ownerScreenIndex());
    EXPECT_TRUE(canvas->showsHint());
    drag(canvas.get(), {300, 200}, {321, 221});
    EXPECT_EQ(rectOf(*canvas), Rect(300, 200, 21, 21));
}

TEST_F(SelectorCanvas, DrawingOnAnotherScreenTakesTheSelectionAway) {
    auto first = make(0), second = make(1);
    drag(first.get(), {100, 100}, {400, 300});
    ASSERT_TRUE(first->confirmedRect());
    EXPECT_FALSE(second->showsHint());  // another screen owns the selection
    QTest::mousePress(second.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(second.get(), QPoint(150, 150));
    EXPECT_FALSE(first->confirmedRect());
    EXPECT_FALSE(first->toolbar()->isVisible());
    QTest::mouseRelease(second.get(), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(shared.ownerScreenIndex(), 1);
}

TEST_F(SelectorCanvas, TheInsideMovesWithinTheScreenAndHandlesResize) {
    auto canvas = make(0);
    drag(canvas.get(), {100, 100}, {400, 300});
    drag(canvas.get(), {250, 200}, {-1750, 3200}, 8);  // inside: moved, then held at the edges
    EXPECT_EQ(rectOf(*canvas), Rect(0, 700, 300, 200));
    EXPECT_EQ(canvas->toolbar()->xField()->text(), "0");
    // At the screen's edge the toolbar stays whole on the screen.
    EXPECT_EQ(canvas->toolbar()->barRect().translated(canvas->toolbar()->pos()).left(), 0);
    drag(canvas.get(), {0, 800}, {500, 800});  // the left handle, 500 to the right
    EXPECT_EQ(rectOf(*canvas), Rect(280, 700, 20, 200));
    // The top-right corner, where the top handle does not lie over it.
    drag(canvas.get(), {318, 684}, {518, 584});
    EXPECT_EQ(rectOf(*canvas), Rect(280, 600, 220, 300));
}

TEST_F(SelectorCanvas, TheToolbarFieldsAndMenusEditTheSelection) {
    auto canvas = make(0, Rect(620, 400, 200, 100));
    ASSERT_EQ(rectOf(*canvas), Rect(620, 400, 200, 100));
    RegionToolbar& bar = *canvas->toolbar();
    bar.widthField()->selectAll();
    QTest::keyClicks(bar.widthField(), "150");
    bar.heightField()->selectAll();
    QTest::keyClicks(bar.heightField(), "90");
    EXPECT_EQ(rectOf(*canvas), Rect(645, 405, 150, 90));
    bar.xField()->selectAll();
    QTest::keyClicks(bar.xField(), "-50");
    EXPECT_EQ(rectOf(*canvas).x(), 0);
    EXPECT_EQ(bar.xField()->text(), "0");

    const auto pick = [](QToolButton* menu, const QString& text) {
        for (QAction* a : menu->menu()->actions())
            if (a->text() == text) a->trigger();
    };
    pick(bar.aspectMenu(), "9:16");
    EXPECT_NEAR(rectOf(*canvas).height(), 150 / 0.5625, 0.01);
    EXPECT_EQ(bar.heightField()->text(), "266");
    pick(bar.aspectMenu(), "Custom");  // 16:9 while untouched
    EXPECT_NEAR(rectOf(*canvas).height(), 150 * 9 / 16.0, 0.01);
    pick(bar.gridMenu(), "Custom");
    bar.gridColsField()->selectAll();
    QTest::keyClicks(bar.gridColsField(), "5");
    bar.gridRowsField()->selectAll();
    QTest::keyClicks(bar.gridRowsField(), "2");
    EXPECT_EQ(bar.gridMenu()->text(), QString::fromUtf8("5\u00d72"));
    pick(bar.countdownMenu(), "No delay");
    EXPECT_EQ(bar.countdownMenu()->text(), "0s");
    QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(std::get<1>(completions[0]), true);
    EXPECT_EQ(std::get<2>(completions[0]), 0);
    EXPECT_EQ(*std::get<0>(completions[0]), rectOf(*canvas));
}

class Selector : public ::testing::Test {
protected:
    static constexpr std::optional<std::uint32_t> kDisplay = 7;
    QTemporaryDir folder;
    UserDefaults defaults{std::filesystem::path(folder.path().toStdString()) / "zelvo.conf"};
    std::vector<std::tuple<std::optional<Rect>, bool, int>> results;
    RegionSelectorOverlay* open() {
        auto* overlay = new RegionSelectorOverlay(defaults, RegionSelectorOptions{[](const QScreen&) { return kDisplay; }});
        overlay->show([this](std::optional<Rect> r, bool s, int countdown) { results.emplace_back(r, s, countdown); });
        return overlay;
    }
    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }
};

TEST_F(Selector, RecordRemembersTheRectangleAndReportsItAfterThePanelsAreGone) {
    RegionSelectorOverlay* overlay = open();
    ASSERT_EQ(RegionSelectorOverlay::active(), overlay);
    RegionSelectorCanvas* canvas = overlay->canvases().at(0);
    drag(canvas, {100, 100}, {400, 300});
    canvas->chooseCountdown(10);
    canvas->record();
    EXPECT_TRUE(overlay->canvases().empty());
    EXPECT_TRUE(results.empty());  // delivered from the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 1000));
    const QPoint origin = screen().topLeft();
    // The take the button starts has the countdown chosen here.
    EXPECT_EQ(results[0], std::make_tuple(std::optional<Rect>(Rect(origin.x() + 100, origin.y() + 100, 300, 200)), true, 10));
    EXPECT_EQ(RegionSelectorOverlay::active(), nullptr);
    EXPECT_EQ(defaults.intValue(RegionSelectorOverlay::kCountdownKey, -1), 10);

    // The next opening offers the rectangle again on the same display, with the countdown.
    RegionSelectorOverlay* again = open();
    RegionSelectorCanvas* restored = again->canvases().at(0);
    EXPECT_EQ(rectOf(*restored), Rect(100, 100, 300, 200));
    EXPECT_EQ(restored->countdown(), 10);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(restored, &escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 1000));
    EXPECT_EQ(std::get<0>(results[1]), std::nullopt);
    EXPECT_FALSE(std::get<1>(results[1]));
}

TEST_F(Selector, RememberedDataThatDoesNotReadOffersNothing) {
    struct Case {
        std::string json;
        std::int64_t display;
    };
    const std::int64_t here = *kDisplay;
    const Case cases[] = {{R"({"x":10,"y":10,"h":300})", here},          // no width: dropped
                          {"not json", here},
                          {R"({"x":10,"y":10,"w":300,"h":300})", 0},     // no display
                          {R"({"x":10,"y":10,"w":300,"h":300})", 1ll << 32}};
    for (const Case& c : cases) {
        defaults.setBytes(RegionSelectorOverlay::kLastRectKey, UserDefaults::Bytes(c.json.begin(), c.json.end()));
        defaults.setInt(RegionSelectorOverlay::kLastDisplayKey, c.display);
        // Each opening replaces the one before, which closes without an answer.
        RegionSelectorOverlay* overlay = open();
        EXPECT_FALSE(overlay->canvases().at(0)->confirmedRect()) << c.json;
        EXPECT_TRUE(overlay->canvases().at(0)->showsHint());
        EXPECT_EQ(overlay->canvases().at(0)->countdown(), 3);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(RegionSelectorOverlay::active()->canvases().at(0), &escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 1000));
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(Selector, ASecondShowWhileOpenIsIgnored) {
    RegionSelectorOverlay* overlay = open();
    const auto panels = overlay->canvases().size();
    bool secondCalled = false;
    overlay->show([&](std::optional<Rect>, bool, int) { secondCalled = true; });
    EXPECT_EQ(overlay->canvases().size(), panels);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay->canvases().at(0), &escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 1000));
    EXPECT_FALSE(secondCalled);
    EXPECT_FALSE(defaults.contains(RegionSelectorOverlay::kCountdownKey));
}

}  // namespace
}  // namespace zelvo::overlays
