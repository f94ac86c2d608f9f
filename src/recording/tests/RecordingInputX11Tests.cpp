// Cursor sampling, key capture and a whole take of the test display, driven through XTest; the take
// also records a tone input of the test sound server as its microphone.

#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Uuid.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "platform/input/InputTap.h"
#include "platform/input/PointerSampler.h"
#include "recording/CursorTracker.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording/KeyTracker.h"

#include "capture/AtomicPauseFlag.h"

#include "IntegrationEnvironment.h"
#include "platform/input/tests/XTestInput.h"
#include "platform/media/tests/DecodedMedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zelvo {
namespace {

using test::FakeInput;
using test::kA;
using test::kControl;
using test::kReturn;
using test::kShift;
namespace fs = std::filesystem;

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
    EXPECT_EQ(tracker.events()[0].characters, "Ctrl+Shift+A");
    EXPECT_TRUE(tracker.events()[0].isShortcut);
    EXPECT_EQ(tracker.events()[1].characters, "A");
    EXPECT_FALSE(tracker.events()[1].isShortcut);
    EXPECT_EQ(tracker.events()[2].characters, "Enter");
    EXPECT_GE(tracker.events()[0].timestamp, 0);
}

template <typename T>
T finish(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// A tone input of the test sound server, standing in for a microphone while it lives.
struct ToneMicrophone {
    std::string module = shell("pactl load-module module-sine-source source_name=zelvo_take_mic rate=48000");
    ~ToneMicrophone() {
        if (!module.empty()) shell("pactl unload-module " + module);
    }
};

void turnEventLoop(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(RecordingInputX11, AClickShorterThanASampleIsRecordedOnceWithItsOwnTime) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    app();
    FakeInput input;
    input.moveTo(1440, 810);
    CursorTracker tracker(makePointerSamplerX11(), HostClock::shared(), QtTimerSource::shared(), {},
                          [](std::shared_ptr<SerialQueue> queue, InputTapCallbacks callbacks) {
                              return startInputTapX11(std::move(queue), std::move(callbacks));
                          });
    CursorTracker::Recording r;
    CaptureDisplay screen;
    screen.frame = {0, 0, 1920, 1080};
    r.displays = {screen};
    r.captureRect = {960, 540, 960, 540};
    r.startTime = hostTime();
    tracker.start(r);
    ASSERT_TRUE(tracker.hasTap());
    turnEventLoop(100);
    // Down and up within a few milliseconds, well inside one sixty-a-second sample.
    const double pressed = (hostTime() - r.startTime).seconds();
    input.button(1, true);
    input.button(1, false);
    const double released = (hostTime() - r.startTime).seconds();
    const auto count = [&](CursorEvent::EventType::Kind kind) {
        return std::count_if(tracker.events().begin(), tracker.events().end(),
                             [kind](const CursorEvent& e) { return e.type.kind == kind; });
    };
    QElapsedTimer waited;
    waited.start();
    while (count(CursorEvent::EventType::Kind::leftRelease) == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turnEventLoop(100);  // nothing more comes of it
    tracker.stop();
    ASSERT_EQ(count(CursorEvent::EventType::Kind::leftClick), 1);
    ASSERT_EQ(count(CursorEvent::EventType::Kind::leftRelease), 1);
    EXPECT_EQ(count(CursorEvent::EventType::Kind::rightClick), 0);
    const auto find = [&](CursorEvent::EventType::Kind kind) {
        return *std::find_if(tracker.events().begin(), tracker.events().end(),
                             [kind](const CursorEvent& e) { return e.type.kind == kind; });
    };
    const CursorEvent click = find(CursorEvent::EventType::Kind::leftClick);
    // The server stamps in whole milliseconds.
    EXPECT_GE(click.timestamp, pressed - 0.001);
    EXPECT_LE(click.timestamp, released + 0.001);
    EXPECT_LE(click.timestamp, find(CursorEvent::EventType::Kind::leftRelease).timestamp);
    EXPECT_EQ(click.position, (Point{0.5, 0.5}));
}

// The bar's Pause and Resume are windows of this program; clicks on them make no click events,
// nor does a click on the content while paused; the first click after Resume does.
TEST(RecordingInputX11, ClicksOnOurOwnWindowsAndWhilePausedAreLeftOutTheFirstAfterResumeCounts) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    app();
    const auto self = static_cast<std::uint32_t>(::getpid());
    test::SideBySideWindows windows;
    windows.add(1000, self, /*framed=*/true, 600);       // the bar, as a window manager frames it
    windows.add(1200, self + 1, /*framed=*/false, 600);  // someone else's window: the content
    FakeInput input;
    CursorTracker tracker(makePointerSamplerX11(), HostClock::shared(), QtTimerSource::shared(), {},
                          [](std::shared_ptr<SerialQueue> queue, InputTapCallbacks callbacks) {
                              return startInputTapX11(std::move(queue), std::move(callbacks));
                          });
    AtomicPauseFlag pause;
    CursorTracker::Recording r;
    CaptureDisplay screen;
    screen.frame = {0, 0, 1920, 1080};
    r.displays = {screen};
    r.captureRect = screen.frame;
    r.startTime = hostTime();
    r.pauseFlag = &pause;
    pause.markStarted(r.startTime);
    tracker.start(r);
    ASSERT_TRUE(tracker.hasTap());
    const auto clickAt = [&](int x) {
        input.moveTo(x, 650);
        turnEventLoop(50);
        input.button(1, true);
        input.button(1, false);
        turnEventLoop(150);  // the tap's events reach the tracker while the pointer is still there
    };
    clickAt(1050);  // Pause
    pause.markPaused(hostTime());
    clickAt(1250);  // the content, while paused
    clickAt(1050);  // Resume
    pause.markResume(hostTime());
    const double resumedAt = (pause.adjustedTime(hostTime()) - r.startTime).seconds();
    clickAt(1250);  // the content again
    tracker.stop();
    std::vector<CursorEvent> clicks;
    for (const CursorEvent& e : tracker.events())
        if (e.type.kind != CursorEvent::EventType::Kind::move) clicks.push_back(e);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].type.kind, CursorEvent::EventType::Kind::leftClick);
    EXPECT_EQ(clicks[1].type.kind, CursorEvent::EventType::Kind::leftRelease);
    EXPECT_NEAR(clicks[0].position.x, 1250.0 / 1920, 1e-6);
    EXPECT_GE(clicks[0].timestamp, resumedAt - 0.002);
}

TEST(RecordingTakeX11, ATakeOfTheDisplayKeepsThePointerPathClicksKeysAndPlayableFiles) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    app();
    const ToneMicrophone microphone;
    ASSERT_FALSE(microphone.module.empty());
    const fs::path root = fs::temp_directory_path() / ("zelvo-take-" + Uuid::random().toString());
    UserDefaults defaults(root / "zelvo.conf");
    DesktopRecordingCoordinatorOptions o;
    o.screen = makeScreenCaptureX11();
    o.microphones = makeAudioCapturePulse();
    o.cameras = makeVideoCaptureSynthetic();
    o.devices = makeVideoCaptureSynthetic();
    o.pointer = makePointerSamplerX11();
    o.defaults = &defaults;
    o.sessionRoot = root / "sessions";
    o.diagnostics = false;
    o.audioServiceOptions.diagnosticsFolder = root;
    DesktopRecordingCoordinator coordinator(std::move(o));
    finish(coordinator.initializeServices());
    finish(coordinator.screenService().requestPermission());
    ASSERT_TRUE(coordinator.screenService().isAuthorized());
    for (const auto& source : coordinator.audioService().availableInputs())
        if (source.name == "zelvo_take_mic") coordinator.audioService().setSelectedInput(source);
    ASSERT_TRUE(coordinator.audioService().selectedInput());
    coordinator.setRecordingMode(RecordingMode::editLater);

    FakeInput input;
    input.moveTo(5, 5);
    finish(coordinator.startRecording());
    const Rect area = coordinator.captureRect();
    ASSERT_FALSE(area.isEmpty());

    // A diagonal across the display, each stop held long enough for several samples.
    std::vector<Point> path;
    for (int i = 1; i <= 8; ++i) path.push_back({area.size.width * i / 10.0, area.size.height * i / 10.0});
    for (const Point& p : path) {
        input.moveTo(static_cast<int>(p.x), static_cast<int>(p.y));
        turnEventLoop(120);
    }
    for (int click = 0; click < 2; ++click) {
        input.button(1, true);
        turnEventLoop(60);
        input.button(1, false);
        turnEventLoop(60);
    }
    // And a quick one, shorter than a sample of the pointer.
    input.button(1, true);
    input.button(1, false);
    turnEventLoop(60);
    input.tap(test::kA);
    input.key(test::kShift, true);
    input.tap(test::kS);
    input.key(test::kShift, false);
    input.tap(test::kReturn);
    turnEventLoop(500);

    const RecordingSession session = finish(coordinator.stopRecording());
    EXPECT_GT(session.duration, 1.5);

    // Every stop of the path is among the samples, normalised to the captured area.
    for (const Point& p : path) {
        const Point expected{(p.x - area.origin.x) / area.size.width,
                             (p.y - area.origin.y) / area.size.height};
        const bool seen =
            std::any_of(session.cursorEvents.begin(), session.cursorEvents.end(), [&](const auto& e) {
                return std::abs(e.position.x - expected.x) < 1e-3 &&
                       std::abs(e.position.y - expected.y) < 1e-3;
            });
        EXPECT_TRUE(seen) << expected.x << ", " << expected.y;
    }
    int clicks = 0;
    double lastTime = -1;
    for (const auto& e : session.cursorEvents) {
        clicks += e.type.kind == CursorEvent::EventType::Kind::leftClick;
        EXPECT_GE(e.timestamp, lastTime);
        lastTime = e.timestamp;
    }
    EXPECT_EQ(clicks, 3);
    std::vector<std::string> keys;
    for (const auto& k : session.keyEvents) keys.push_back(k.characters);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "S", "Enter"}));

    // The screen movie and the microphone file play.
    ASSERT_FALSE(session.capturedSources.empty());
    for (const auto& source : session.capturedSources) {
        ASSERT_TRUE(source.fileURL);
        const fs::path file = *source.fileURL;
        ASSERT_TRUE(fs::exists(file)) << file;
        const decoded::Media media = decoded::decode(file);
        // A still desktop sends few frames (only changes are grabbed), so count none in particular.
        EXPECT_FALSE(media.pictures.empty());
        EXPECT_GT(media.durationSeconds, 0.5);
    }
    ASSERT_TRUE(session.microphoneAudioURL);
    const decoded::Media mic = decoded::decode(*session.microphoneAudioURL);
    ASSERT_GT(mic.audioChannels, 0);
    EXPECT_GT(mic.audio.size() / static_cast<std::size_t>(mic.audioChannels),
              static_cast<std::size_t>(mic.audioSampleRate));  // over a second of tone

    coordinator.discard();
    EXPECT_FALSE(fs::exists(session.temporaryDirectory));
    fs::remove_all(root);
}

}  // namespace
}  // namespace zelvo
