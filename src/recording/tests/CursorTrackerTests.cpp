#include "recording/CursorTracker.h"

#include "FakeInputTap.h"

#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zelvo {
namespace {

using Kind = CursorEvent::EventType::Kind;
using namespace std::chrono_literals;

class FakePointer final : public PointerSampler {
public:
    std::optional<PointerSample> sample() override { return current; }
    PointerSample current;
};

CaptureDisplay display(std::uint32_t id, Rect frame) {
    CaptureDisplay d;
    d.displayID = id;
    d.frame = frame;
    return d;
}

struct Tracker : ::testing::Test {
    testing::ManualClock clock{100};
    testing::ManualTimerSource timers{clock};
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    bool drawing = false;
    AtomicPauseFlag pause;
    CursorTracker tracker{pointer, clock, timers, [this] { return drawing; }};

    void start(Rect capture = {0, 0, 1000, 500}) {
        CursorTracker::Recording r;
        r.captureRect = capture;
        r.startTime = clock.now();
        r.displays = {display(1, {0, 0, 1000, 500}), display(2, {1000, 0, 800, 600})};
        r.pauseFlag = &pause;
        tracker.start(std::move(r));
    }
    void tick() { timers.advance(CursorTracker::kInterval); }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& e : tracker.events()) out.push_back(e.type.kind);
        return out;
    }
};

TEST_F(Tracker, RecordsChangesOnlyAndTheFirstSampleAlways) {
    pointer->current.location = {500, 250};
    start();
    tick();
    tick();
    ASSERT_EQ(kinds(), std::vector<Kind>{Kind::move});  // a still pointer is recorded once
    EXPECT_EQ(tracker.events()[0].position, (Point{0.5, 0.5}));
    pointer->current.cursor = SystemCursor::IBeam;  // the shape alone changes
    tick();
    pointer->current.cursor = SystemCursor::NotAllowed;  // recorded as the arrow
    tick();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::move, Kind::move, Kind::move}));
    EXPECT_EQ(tracker.events()[1].cursorShape, CursorShape::iBeam);
    EXPECT_EQ(tracker.events()[2].cursorShape, CursorShape::arrow);
    EXPECT_NEAR(tracker.events()[2].timestamp, 4.0 / 60, 1e-6);
    EXPECT_FALSE(tracker.events()[0].zoomDurationOverride.has_value());
}

TEST_F(Tracker, ButtonEdgesGiveOneEventEachWithLeftBeforeRight) {
    pointer->current.location = {10, 10};
    start();
    tick();
    pointer->current.buttons = kLeftButton | kRightButton;  // both in one tick: only the left
    tick();
    tick();
    pointer->current.buttons = kRightButton;
    tick();
    pointer->current.buttons = 0;  // a right release is never recorded
    tick();
    pointer->current.buttons = kRightButton;
    tick();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::move, Kind::leftClick, Kind::leftRelease, Kind::rightClick}));
}

TEST_F(Tracker, DrawingModeRecordsNothingButFollowsTheButtons) {
    pointer->current.location = {10, 10};
    start();
    tick();
    drawing = true;
    pointer->current.buttons = kLeftButton;
    pointer->current.location = {20, 20};
    tick();
    drawing = false;
    pointer->current.buttons = 0;
    tick();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::move, Kind::leftRelease}));
}

TEST_F(Tracker, TheButtonStateCarriesOverToTheNextRecording) {
    pointer->current.location = {10, 10};
    start();
    pointer->current.buttons = kLeftButton;
    tick();
    tracker.stop();
    pointer->current.buttons = 0;
    start();
    tick();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::leftRelease});
}

TEST_F(Tracker, PausedTimeIsLeftOutOfTheTimestamps) {
    pointer->current.location = {10, 10};
    const MediaTime started = clock.now();
    start();
    tick();
    pause.markPaused(clock.now());
    pointer->current.location = {30, 30};
    timers.advance(10s);
    EXPECT_EQ(tracker.events().size(), 1u);  // nothing while paused
    pause.markResume(clock.now());
    timers.advance(2s);
    pointer->current.location = {40, 40};
    tick();
    ASSERT_EQ(tracker.events().size(), 3u);
    const double wall = (clock.now() - started).seconds();
    EXPECT_NEAR(tracker.events()[2].timestamp, wall - 10, 1.0 / 60);
}

// Presses and releases from the desktop's tap, which a sixty-a-second sample can miss.
struct TappedTracker : Tracker {
    InputTapCallbacks tap;
    int stops = 0;
    CursorTracker tapped{pointer, clock, timers, [this] { return drawing; },
                         [this](std::shared_ptr<SerialQueue>, InputTapCallbacks callbacks) {
                             tap = std::move(callbacks);
                             return std::make_unique<test::FakeInputTap>(&stops);
                         }};
    MediaTime started;

    TappedTracker() {
        static int argc = 1;
        static char name[] = "zelvo_recording_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void startTapped() {
        CursorTracker::Recording r;
        r.captureRect = {0, 0, 1000, 500};
        r.startTime = started = clock.now();
        r.displays = {display(1, {0, 0, 1000, 500})};
        r.pauseFlag = &pause;
        tapped.start(std::move(r));
    }
    void press(int button, bool down, double at) {
        tap.onButton(ButtonEvent{started + MediaTime::fromSeconds(at, 1'000'000), button, down});
    }
    std::vector<std::pair<Kind, double>> recorded() const {
        std::vector<std::pair<Kind, double>> out;
        for (const auto& e : tapped.events()) out.emplace_back(e.type.kind, e.timestamp);
        return out;
    }
};

TEST_F(TappedTracker, AClickBetweenTwoSamplesKeepsItsOwnTimes) {
    pointer->current.location = {500, 250};
    startTapped();
    ASSERT_TRUE(tapped.hasTap());
    tick();
    // Down and up again 5 ms later, both inside one sixty-a-second tick: no sample sees the button.
    press(1, true, 0.020);
    press(1, false, 0.025);
    EXPECT_EQ(tapped.events().size(), 1u);  // posted, not yet run
    QCoreApplication::processEvents();
    tick();
    const std::vector<std::pair<Kind, double>> expected{{Kind::move, 1.0 / 60}, {Kind::leftClick, 0.020}, {Kind::leftRelease, 0.025}};
    ASSERT_EQ(recorded().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorded()[i].first, expected[i].first) << i;
        EXPECT_NEAR(recorded()[i].second, expected[i].second, 1e-6) << i;
    }
    EXPECT_EQ(tapped.events()[1].position, (Point{0.5, 0.5}));
    tapped.stop();
    EXPECT_EQ(stops, 1);
}

TEST_F(TappedTracker, OnlyTheTapsButtonsCountAndLateOnesGoInTimeOrder) {
    pointer->current.location = {100, 100};
    startTapped();
    tick();
    // The samples' held buttons are not read while the tap reports them.
    pointer->current.buttons = kLeftButton | kRightButton;
    tick();
    struct Case {
        int button;
        bool down;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {1, true, Kind::leftClick}, {1, false, Kind::leftRelease}, {3, true, Kind::rightClick},
        {3, false, std::nullopt},   {2, true, std::nullopt},       {4, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.button << (c.down ? " down" : " up"));
        const std::size_t before = tapped.events().size();
        pointer->current.location.x += 10;
        tick();  // a move, later than the press below
        press(c.button, c.down, 0.001 * double(before));
        QCoreApplication::processEvents();
        ASSERT_EQ(tapped.events().size(), before + 1 + (c.kind ? 1 : 0));
        if (c.kind) {
            const auto found = std::find_if(tapped.events().begin(), tapped.events().end(),
                                            [&](const CursorEvent& e) { return e.type.kind == *c.kind; });
            ASSERT_NE(found, tapped.events().end());
            EXPECT_NEAR(found->timestamp, 0.001 * double(before), 1e-6);
        }
        EXPECT_TRUE(std::is_sorted(tapped.events().begin(), tapped.events().end(),
                                   [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; }));
    }
}

TEST_F(TappedTracker, PressesOfAnEarlierRecordingPausesAndDrawingAreLeftOut) {
    pointer->current.location = {100, 100};
    startTapped();
    InputTapCallbacks earlier = tap;
    tapped.stop();
    startTapped();  // a new recording, a new tap
    earlier.onButton(ButtonEvent{started, 1, true});
    QCoreApplication::processEvents();
    EXPECT_TRUE(tapped.events().empty());
    drawing = true;
    press(1, true, 0.01);
    QCoreApplication::processEvents();
    drawing = false;
    pause.markPaused(started + MediaTime(1, 1));
    press(1, true, 1.5);
    QCoreApplication::processEvents();
    pause.markResume(started + MediaTime(3, 1));
    press(1, true, 4);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_NEAR(recorded()[0].second, 2.0, 1e-6);  // the paused two seconds left out
    tap.onStop(Error("Zelvo.InputError", 3, "The display stopped reporting input."));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tapped.hasTap());
    pointer->current.buttons = kLeftButton;  // the samples take over
    tick();
    EXPECT_EQ(tapped.events().back().type.kind, Kind::leftClick);
}

// The bar's Pause and Resume buttons are the program's own, and the Resume click's release reaches
// the main thread after the take runs again: neither makes a click, the user's first click after
// Resume does, at its own time.
TEST_F(TappedTracker, ClicksOnOwnWindowsAndInsideAPauseAreLeftOutTheFirstClickAfterResumeCounts) {
    pointer->current.location = {100, 100};
    startTapped();
    const auto at = [&](double seconds) { return started + MediaTime::fromSeconds(seconds, 1'000'000); };
    struct Step {
        const char* what;
        bool overOwnWindow;
        int button;
        bool down;
        double stamp;
        std::optional<double> pauseAt, resumeAt;  // marked before the event arrives
    };
    const Step steps[] = {
        {"press on Pause", true, 1, true, 1.00, std::nullopt, std::nullopt},
        {"its release, once paused", true, 1, false, 1.10, 1.05, std::nullopt},
        {"a right click on the bar", true, 3, true, 1.50, std::nullopt, std::nullopt},
        {"press on Resume", true, 1, true, 3.00, std::nullopt, std::nullopt},
        {"a paused press reaching us after the resume", false, 3, true, 3.05, std::nullopt, 3.20},
        {"Resume's release, late too", true, 1, false, 3.10, std::nullopt, std::nullopt},
        {"the user's press", false, 1, true, 3.50, std::nullopt, std::nullopt},
        {"its release", false, 1, false, 3.60, std::nullopt, std::nullopt},
    };
    for (const Step& step : steps) {
        if (step.pauseAt) pause.markPaused(at(*step.pauseAt));
        if (step.resumeAt) pause.markResume(at(*step.resumeAt));
        pointer->current.overOwnWindow = step.overOwnWindow;
        press(step.button, step.down, step.stamp);
        QCoreApplication::processEvents();
    }
    const double paused = 3.20 - 1.05;
    const std::vector<std::pair<Kind, double>> expected{{Kind::leftClick, 3.50 - paused},
                                                        {Kind::leftRelease, 3.60 - paused}};
    ASSERT_EQ(recorded().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorded()[i].first, expected[i].first) << i;
        EXPECT_NEAR(recorded()[i].second, expected[i].second, 1e-6) << i;
    }
}

TEST_F(Tracker, WithoutATapClicksOnOwnWindowsAreLeftOutWithTheirReleases) {
    pointer->current.location = {10, 10};
    start();
    tick();
    struct Sample {
        int buttons;
        bool overOwnWindow;
    };
    // Down on the bar, dragged off it and let go; then a click on the content; a right click on
    // the bar; a press off the bar let go over it.
    const Sample samples[] = {{kLeftButton, true}, {kLeftButton, false}, {0, false}, {kLeftButton, false},
                              {0, false},          {kRightButton, true}, {0, true},  {kLeftButton, false},
                              {0, true}};
    for (const Sample& s : samples) {
        pointer->current.buttons = s.buttons;
        pointer->current.overOwnWindow = s.overOwnWindow;
        tick();
    }
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::move, Kind::leftClick, Kind::leftRelease, Kind::leftClick,
                                          Kind::leftRelease}));
}

// Without a tap the buttons are read from the samples: one let go during the pause is no longer
// held when the take runs again, so the first press after Resume is a click.
TEST_F(Tracker, WithoutATapTheFirstPressAfterResumeIsAClick) {
    pointer->current.location = {10, 10};
    start();
    tick();
    struct Step {
        const char* what;
        int buttons;
        bool overOwnWindow;
        int pause;  // +1 pause before the sample, -1 resume before it
    };
    const Step steps[] = {
        {"press on the content", kLeftButton, false, 0},
        {"held into the pause", kLeftButton, false, +1},
        {"let go in the pause", 0, false, 0},
        {"the resume", 0, false, -1},  // the release of the press before the pause
        {"press on Pause", kLeftButton, true, 0},
        {"let go in the pause", 0, true, +1},
        {"press in the pause", kLeftButton, false, 0},
        {"let go in the pause", 0, false, 0},
        {"pressed as the take resumes by its key", kLeftButton, false, -1},
        {"its release", 0, false, 0},
    };
    for (const Step& step : steps) {
        if (step.pause > 0) pause.markPaused(clock.now());
        if (step.pause < 0) pause.markResume(clock.now());
        pointer->current.buttons = step.buttons;
        pointer->current.overOwnWindow = step.overOwnWindow;
        tick();
    }
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::move, Kind::leftClick, Kind::leftRelease, Kind::leftClick,
                                          Kind::leftRelease}));
}

TEST(CursorPosition, NormalisedToTheCapturedAreaUnclamped) {
    const std::vector<CaptureDisplay> displays{display(1, {0, 0, 1000, 500}),
                                               display(2, {1000, 0, 800, 600})};
    struct Case {
        Point mouse;
        Rect capture;
        Point expected;
    };
    const Case cases[] = {
        {{250, 125}, {0, 0, 1000, 500}, {0.25, 0.25}},
        {{1400, 300}, {100, 100, 400, 200}, {3.25, 1.0}},  // on the second display, outside the region
        {{1400, 300}, {1000, 0, 800, 600}, {0.5, 0.5}},
        {{-5, 10}, {0, 0, 1000, 500}, {-1, -1}},  // over no display
        {{250, 125}, {0, 0, 0, 500}, {-1, -1}},   // the area has no size
    };
    for (const auto& c : cases) EXPECT_EQ(normalisedCursorPosition(c.mouse, displays, c.capture), c.expected);
}

TEST_F(Tracker, DiagnosticHeaderNamesTheAreaAndEachScreen) {
    const auto file = std::filesystem::temp_directory_path() / ("cursor_diag_" + Uuid::random().toString());
    CursorTracker::Recording r;
    r.captureRect = {0, 0, 1512, 982.5};
    r.startTime = clock.now();
    r.displays = {display(42, {0, 0, 1512, 982})};
    r.diagnosticFile = file;
    tracker.start(std::move(r));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(
        text.str(),
        "captureRect: (0.0, 0.0, 1512.0, 982.5)\n"
        "screen[0]: frame=(0.0, 0.0, 1512.0, 982.0) displayID=42\n");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace zelvo
