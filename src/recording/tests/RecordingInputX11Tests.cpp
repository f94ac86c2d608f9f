// Cursor sampling and key capture against the test display, driven through XTest.

#include "platform/core/testing/ManualTimerSource.h"
#include "recording/CursorTracker.h"
#include "recording/KeyTracker.h"

#include "IntegrationEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace zelvo {
namespace {

// Keycodes of the default US map of the test server.
constexpr std::uint8_t kShift = 50;
constexpr std::uint8_t kControl = 37;
constexpr std::uint8_t kA = 38;
constexpr std::uint8_t kReturn = 36;

class FakeInput {
public:
    FakeInput() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~FakeInput() { xcb_disconnect(connection_); }
    void moveTo(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        sync();
    }
    void button(std::uint8_t number, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(std::uint8_t keycode) {
        key(keycode, true);
        key(keycode, false);
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "zelvo_recording_x11_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

TEST(RecordingInputX11, CursorEventsFollowThePointerAndItsButtons) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    FakeInput input;
    testing::ManualClock clock;
    testing::ManualTimerSource timers(clock);
    CursorTracker tracker(makePointerSamplerX11(), clock, timers);
    CursorTracker::Recording r;
    CaptureDisplay screen;
    screen.frame = {0, 0, 1920, 1080};
    r.displays = {screen};
    r.captureRect = {960, 540, 960, 540};  // the bottom-right quarter
    r.startTime = clock.now();
    tracker.start(r);
    input.moveTo(1440, 810);
    timers.advance(CursorTracker::kInterval);
    input.button(1, true);
    timers.advance(CursorTracker::kInterval);
    input.button(1, false);
    input.moveTo(100, 100);
    timers.advance(CursorTracker::kInterval);
    tracker.stop();
    ASSERT_EQ(tracker.events().size(), 3u);
    EXPECT_EQ(tracker.events()[0].position, (Point{0.5, 0.5}));
    EXPECT_EQ(tracker.events()[1].type.kind, CursorEvent::EventType::Kind::leftClick);
    EXPECT_EQ(tracker.events()[2].type.kind, CursorEvent::EventType::Kind::leftRelease);
    EXPECT_LT(tracker.events()[2].position.x, 0);  // left of the region, not clamped
}

TEST(RecordingInputX11, KeyPressesAnywhereAreRecordedWithTheirDisplayText) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    app();
    FakeInput input;
    KeyTracker tracker(HostClock::shared());
    tracker.start(hostTime(), nullptr);
    ASSERT_TRUE(tracker.hasTap());
    input.key(kControl, true);
    input.key(kShift, true);
    input.tap(kA);
    input.key(kShift, false);
    input.key(kControl, false);
    input.key(kShift, true);
    input.tap(kA);
    input.key(kShift, false);
    input.tap(kReturn);
    // The X server delivers on its own schedule; wait for it, bounded.
    QElapsedTimer waited;
    waited.start();
    while (tracker.events().size() < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    tracker.stop();
    ASSERT_EQ(tracker.events().size(), 3u);
    EXPECT_EQ(tracker.events()[0].characters, "⌃⇧A");
    EXPECT_TRUE(tracker.events()[0].isShortcut);
    EXPECT_EQ(tracker.events()[1].characters, "A");
    EXPECT_FALSE(tracker.events()[1].isShortcut);
    EXPECT_EQ(tracker.events()[2].characters, "⏎");
    EXPECT_GE(tracker.events()[0].timestamp, 0);
}

}  // namespace
}  // namespace zelvo
