#include "RoleTestSupport.h"
#include "app/MainWindow.h"
#include "app/WindowPresence.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zelvo
