// The window picker over a window stack of known windows: hit-testing front to back through windows
// it does not offer, the card, and the three ways it ends.
#include "overlays/WindowPicker.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace zelvo::overlays {
namespace {

class ScriptedStack final : public WindowStack {
public:
    ~ScriptedStack() override {
        if (gone) *gone = true;
    }
    std::vector<StackedWindow> windows;
    bool* gone = nullptr;
    const std::vector<StackedWindow>& frontToBack() const override { return windows; }
    void set(std::vector<StackedWindow> w) {
        windows = std::move(w);
        if (onChanged) onChanged();
    }
};

TEST(WindowHitTest, TheFrontmostOfferedWindowUnderThePointerIsFound) {
    const std::vector<StackedWindow> stack{
        {9, {0, 0, 100, 100}},      // not offered (our own panel, or left out of the list)
        {1, {50, 50, 100, 100}},
        {2, {0, 0, 300, 300}},
    };
    const std::unordered_set<std::uint32_t> known{1, 2};
    struct Case {
        Point at;
        std::optional<std::uint32_t> found;
    };
    const Case cases[] = {{{10, 10}, 2}, {{60, 60}, 1}, {{149, 149}, 1}, {{150, 150}, 2}, {{300, 10}, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(windowAtPoint(stack, known, c.at), c.found) << c.at.x;
    }
    EXPECT_EQ(currentWindowRect(stack, 1), Rect(50, 50, 100, 100));
    EXPECT_FALSE(currentWindowRect(stack, 5));
    EXPECT_EQ(windowSizeText(Rect(0, 0, 1280.6, 720.4)), "1280 \u00d7 720");
}

WindowInfo info(std::uint32_t id, std::string app, std::string title, Rect bounds) {
    WindowInfo w;
    w.windowID = id;
    w.appName = std::move(app);
    w.title = std::move(title);
    w.bounds = bounds;
    w.scWindow.windowID = id;
    w.scWindow.title = w.title;
    w.scWindow.frame = bounds;
    return w;
}

class Picker : public ::testing::Test {
protected:
    ScriptedStack* stack = nullptr;
    bool stackGone = false;
    WindowPickerOverlay* picker = nullptr;
    std::vector<std::pair<std::optional<CaptureWindow>, bool>> results;
    QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();

    void SetUp() override {
        auto owned = std::make_unique<ScriptedStack>();
        stack = owned.get();
        stack->gone = &stackGone;
        stack->windows = {{1, {100, 100, 300, 200}}, {2, {50, 50, 600, 400}}};
        picker = new WindowPickerOverlay(std::move(owned));
        picker->show({info(1, "Editor", "notes.txt", {100, 100, 300, 200}), info(2, "Browser", "Browser", {50, 50, 600, 400})},
                     [this](std::optional<CaptureWindow> w, bool start) { results.emplace_back(w, start); });
    }
    void TearDown() override {
        // A picker left open ends here, so the next test starts from none.
        if (WindowPickerOverlay::active()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(WindowPickerOverlay::active(), &escape);
            EXPECT_TRUE(QTest::qWaitFor([] { return WindowPickerOverlay::active() == nullptr; }, 1000));
        }
    }
    QWidget* panel() const { return picker->panels().at(0); }
    QWidget* card() const {
        for (QObject* child : panel()->children())
            if (auto* w = qobject_cast<QWidget*>(child)) return w;
        return nullptr;
    }
    void waitForResult() { ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 1000)); }
};

TEST_F(Picker, HoveringShowsTheCardOverTheWindowAndAClickPicksIt) {
    ASSERT_EQ(picker->panels().size(), QGuiApplication::screens().size());
    EXPECT_FALSE(card()->isVisible());
    QTest::mouseMove(panel(), QPoint(200, 150) - origin);
    ASSERT_TRUE(card()->isVisible());
    EXPECT_NEAR(card()->geometry().center().x(), 250 - origin.x(), 1);
    EXPECT_NEAR(card()->geometry().center().y(), 200 - origin.y(), 1);
    QTest::mouseMove(panel(), QPoint(500, 400) - origin);  // onto the window behind
    EXPECT_NEAR(card()->geometry().center().x(), 350 - origin.x(), 1);
    QTest::mouseMove(panel(), QPoint(700, 500) - origin);  // empty space
    EXPECT_FALSE(card()->isVisible());
    QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(150, 120) - origin);
    EXPECT_TRUE(picker->panels().empty());
    // Once chosen, the offered windows and the desktop's stack are let go at once.
    EXPECT_TRUE(stackGone);
    EXPECT_TRUE(picker->stack().frontToBack().empty());
    EXPECT_TRUE(picker->knownWindowIDs().empty());
    EXPECT_EQ(picker->info(1), nullptr);
    waitForResult();
    ASSERT_TRUE(results[0].first);
    EXPECT_EQ(results[0].first->windowID, 1u);
    EXPECT_FALSE(results[0].second);
    EXPECT_EQ(WindowPickerOverlay::active(), nullptr);
}

TEST_F(Picker, TheHighlightFollowsAWindowThatMoves) {
    QTest::mouseMove(panel(), QPoint(200, 150) - origin);
    stack->set({{1, {400, 300, 300, 200}}, {2, {50, 50, 600, 400}}});
    EXPECT_NEAR(card()->geometry().center().x(), 550 - origin.x(), 1);
    QTest::mouseMove(panel(), QPoint(210, 150) - origin);  // now over window 2
    EXPECT_NEAR(card()->geometry().center().x(), 350 - origin.x(), 1);
}

TEST_F(Picker, EscapeOrAClickOnNoWindowCancelsAndASecondShowIsIgnored) {
    bool second = false;
    picker->show({}, [&](std::optional<CaptureWindow>, bool) { second = true; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel(), &escape);
    waitForResult();
    EXPECT_EQ(results[0], std::make_pair(std::optional<CaptureWindow>(), false));
    EXPECT_FALSE(second);
}

TEST_F(Picker, TheCardsButtonPicksTheHoveredWindowAndAsksToStart) {
    QTest::mouseMove(panel(), QPoint(500, 400) - origin);  // window 2, behind window 1
    QWidget* shown = picker->card(0);
    ASSERT_TRUE(shown->isVisible());
    // The card lies over window 1's part of the screen: a press on its button is the card's.
    const QRect button = picker->cardButton(0);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(shown, Qt::LeftButton, {}, button.center());
    waitForResult();
    ASSERT_TRUE(results[0].first);
    EXPECT_EQ(results[0].first->windowID, 2u);
    EXPECT_TRUE(results[0].second);
}

TEST_F(Picker, APressOnTheCardBesideItsButtonDoesNothing) {
    QTest::mouseMove(panel(), QPoint(200, 150) - origin);
    QWidget* shown = picker->card(0);
    ASSERT_TRUE(shown->isVisible());
    QTest::mouseClick(shown, Qt::LeftButton, {}, picker->cardButton(0).topLeft() - QPoint(8, 8));
    QCoreApplication::processEvents();
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(picker->panels().empty());
}

// The room kept around the card for its shadow is the panel's: the pointer there hovers and picks
// the window beneath.
TEST_F(Picker, ThePointerBesideTheCardIsThePanels) {
    QTest::mouseMove(panel(), QPoint(220, 160) - origin);
    QWidget* shown = picker->card(0);
    ASSERT_TRUE(shown->isVisible());
    const QPoint beside(shown->width() / 2, 4);  // above window 1, over window 2
    ASSERT_LT(shown->mapToGlobal(beside).y(), 100);
    QTest::mouseMove(shown, beside);
    EXPECT_NEAR(card()->geometry().center().x(), 350 - origin.x(), 1);
    // Now on window 2's middle, the same place beside it lies over window 1.
    ASSERT_TRUE(QRect(100, 100, 300, 200).contains(shown->mapToGlobal(beside)));
    QTest::mouseClick(shown, Qt::LeftButton, {}, beside);
    waitForResult();
    ASSERT_TRUE(results[0].first);
    EXPECT_EQ(results[0].first->windowID, 1u);
    EXPECT_FALSE(results[0].second);
}

TEST_F(Picker, AClickOutsideEveryWindowCancels) {
    QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(780, 580) - origin);
    waitForResult();
    EXPECT_EQ(results[0], std::make_pair(std::optional<CaptureWindow>(), false));
}

}  // namespace
}  // namespace zelvo::overlays
