// Cursor sampling and key capture against the test display, driven through XTest.

#include "platform/core/testing/ManualTimerSource.h"
#include "recording/CursorTracker.h"
#include "recording/KeyTracker.h"

#include "IntegrationEnvironment.h"
#include "platform/input/tests/XTestInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using test::FakeInput;
using test::kA;
using test::kControl;
using test::kReturn;
using test::kShift;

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
