#include "RoleTestSupport.h"
#include "app/MainWindow.h"
#include "app/WindowPresence.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace zelvo {
namespace {

using testing::settle;

struct WindowPresenceTest : ::testing::Test {
    testing::RoleParts f;
    std::shared_ptr<test::FakeScreenCapture> screen = std::make_shared<test::FakeScreenCapture>();
    PermissionProbes probes{screen, std::make_shared<test::FakeVideoCapture>(),
                            std::make_shared<test::FakeAudioCapture>(), ProbeExecution::inline_};
    std::vector<bool> bubble;
    ControlBarSources sources{nullptr, nullptr, {}, [this](bool shown) { bubble.push_back(shown); }};
    MainWindow window;
    WindowPresence presence{window, *f.state, f.app.services, probes, f.app.timers, sources};
};

TEST_F(WindowPresenceTest, EachShowProbesTheScreenAndReprobesOnlyDuringSetup) {
    screen->content.displays = {CaptureDisplay{}};
    presence.showFirst();
    settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(f.state->hasScreenRecordingPermission());
    EXPECT_TRUE(f.state->isSessionRestored());
    ASSERT_TRUE(presence.isPermissionTimerRunning());
    f.app.timers.advance(WindowPresence::kPermissionInterval);
    EXPECT_TRUE(presence.isPermissionTimerRunning());
    f.state->setPhase(AppPhase::editing());
    f.app.timers.advance(WindowPresence::kPermissionInterval);
    EXPECT_FALSE(presence.isPermissionTimerRunning());
}

TEST_F(WindowPresenceTest, ShowingWaitsForThePlacementDelayAndHidingIsTrackedOnlyWhenShown) {
    presence.hide();
    EXPECT_TRUE(f.app.takeEvents().empty());
    presence.show();
    EXPECT_FALSE(window.isVisible());
    f.app.timers.advance(WindowPresence::kPlacementDelay);
    EXPECT_TRUE(window.isVisible());
    presence.hide();
    EXPECT_FALSE(window.isVisible());
    // After the first show the bubble follows the window during setup.
    EXPECT_EQ(bubble, std::vector<bool>{false});
    EXPECT_EQ(f.app.takeEvents(),
              (std::vector<std::string>{"track Menu Bar Window Shown {}", "track Menu Bar Window Hidden {}"}));
}

TEST_F(WindowPresenceTest, ShowingTheEditorAgainKeepsItsPlaceAndItsMaximizedStateAndOnlyBringsItBackWhole) {
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, false});
    window.show();
    window.applyStyle(WindowStyle{WindowLevel::normal, false, false, false});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect frame;
        bool maximized;
    };
    const Case cases[] = {
        {"where the user left it", QRect(area.x() + 30, area.y() + area.height() / 3, area.width() / 2, area.height() / 2), false},
        {"maximized", QRect(area.x() + 30, area.y() + area.height() / 3, area.width() / 2, area.height() / 2), true},
        {"its bottom below the screen", QRect(area.x() + 30, area.bottom() - 100, area.width() / 2, area.height() / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.showNormal();
        window.setGeometry(c.frame);
        if (c.maximized) window.showMaximized();
        settle();
        const QRect before = window.geometry();
        presence.hide();
        presence.show();  // a later launch handing over a file, or the tray
        f.app.timers.advance(WindowPresence::kPlacementDelay);
        f.app.timers.advance(WindowPresence::kFrontingDelay);
        settle();
        EXPECT_EQ(window.isMaximized(), c.maximized);
        EXPECT_TRUE(area.contains(window.frameGeometry()));
        EXPECT_EQ(window.size(), before.size());
        // Moved only as far as it takes to be whole (the offscreen platform's frame of 2 pixels
        // may shift it by that much as it is shown again).
        EXPECT_LE(std::abs(window.x() - before.x()), 2);
        if (area.contains(QRect(before.topLeft(), before.size() + QSize(4, 4)))) {
            EXPECT_LE(std::abs(window.y() - before.y()), 2);
        } else {
            EXPECT_EQ(window.frameGeometry().bottom(), area.bottom());
        }
    }
}

}  // namespace
}  // namespace zelvo
