#include "capture/AtomicPauseFlag.h"
#include "capture/ScreenCaptureService.h"
#include "capture/ScreenOutputHandler.h"
#include "capture/ScreenStreamWriter.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "platform/media/tests/DecodedMedia.h"

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include <qcoro/qcorotask.h>
#include "ScreenTestApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <filesystem>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new test::ScreenTestApplication);

MediaTime at(double seconds) { return MediaTime::fromSeconds(seconds, 90000); }

ScreenFrame frame(double seconds, FrameStatus status = FrameStatus::Complete, bool withImage = true) {
    return ScreenFrame{withImage ? PixelBuffer::create(8, 8) : nullptr, at(seconds), status};
}

// ---- the output handler's frame tests

struct RecordingRouting final : ScreenSampleRouting {
    std::shared_ptr<AtomicPauseFlag> flag;
    std::vector<MediaTime> times;
    std::shared_ptr<AtomicPauseFlag> pauseFlag() const override { return flag; }
    void handleSampleBuffer(const ScreenFrame& f, const Uuid&) override {
        times.push_back(f.presentationTime);
    }
};

TEST(ScreenOutputHandlerTest, DropsUnusableFramesAndKeepsTimesIncreasing) {
    struct Step {
        ScreenFrame frame;
        bool passes;
    };
    const std::vector<Step> steps = {
        {frame(1.0), true},
        {frame(1.0), false},                                // same time as the last kept frame
        {frame(0.5), false},                                // earlier
        {frame(2.0, FrameStatus::Idle), false},             // not complete
        {frame(2.0, FrameStatus::Complete, false), false},  // no image
        {ScreenFrame{PixelBuffer::create(8, 8), MediaTime::invalid(), FrameStatus::Complete}, false},
        {frame(-1.0), false},
        {frame(2.0), true},
    };
    auto routing = std::make_shared<RecordingRouting>();
    ScreenOutputHandler handler(Uuid::random(), routing);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        handler.didOutputScreenFrame(steps[i].frame);
        if (steps[i].passes) ++kept;
        EXPECT_EQ(routing->times.size(), kept) << "step " << i;
    }
    EXPECT_EQ(handler.frameCount(), 2);
}

TEST(ScreenOutputHandlerTest, LogsFramesOneToThreeAndEvery300th) {
    testing::LogCapture logs;
    auto routing = std::make_shared<RecordingRouting>();
    const Uuid id = Uuid::random();
    ScreenOutputHandler handler(id, routing);
    for (int i = 1; i <= 600; ++i) handler.didOutputScreenFrame(frame(i / 60.0));
    std::vector<std::string> frameLines;
    for (const auto& line : logs.lines()) {
        if (line.starts_with("[ScreenOutputHandler] frame #")) frameLines.push_back(line);
    }
    ASSERT_EQ(frameLines.size(), 5u);
    EXPECT_EQ(frameLines[0],
              "[ScreenOutputHandler] frame #1 for " + id.toString().substr(0, 8) + " pts=0.017s");
    EXPECT_TRUE(frameLines[3].starts_with("[ScreenOutputHandler] frame #300 "));
    EXPECT_TRUE(frameLines[4].starts_with("[ScreenOutputHandler] frame #600 "));
}

TEST(ScreenOutputHandlerTest, DiscardsFramesOnceTheServiceIsGone) {
    auto routing = std::make_shared<RecordingRouting>();
    ScreenOutputHandler handler(Uuid::random(), routing);
    routing.reset();
    handler.didOutputScreenFrame(frame(1));
    handler.didOutputAudio(test::makeAudioBuffer(480, at(1)));
    EXPECT_EQ(handler.frameCount(), 1);
}

// ---- the service over the fake capture seams

class ScreenServiceTest : public ::testing::Test {
protected:
    ScreenServiceTest()
        : clock_(0),
          timers_(clock_),
          screen_(std::make_shared<test::FakeScreenCapture>()),
          audio_(std::make_shared<test::FakeAudioCapture>()) {
        audio_->systemAudioSource = "zelvo_null.monitor";
        display_ = CaptureDisplay{7, "HDMI-1", Rect{0, 0, 320, 200}, 320, 200, 1.0, true};
        screen_->content.displays = {display_};
    }

    std::unique_ptr<ScreenCaptureService> makeService() {
        return std::make_unique<ScreenCaptureService>(
            ScreenCaptureService::Dependencies{screen_, audio_, &timers_, OwnApplication{"zelvo", 4242}});
    }
    fs::path folder() const { return fs::path(folder_.path().toStdString()); }
    static void stop(ScreenCaptureService& service) { QCoro::waitFor(service.stopCapturing()); }

    testing::ManualClock clock_;
    testing::ManualTimerSource timers_;
    std::shared_ptr<test::FakeScreenCapture> screen_;
    std::shared_ptr<test::FakeAudioCapture> audio_;
    CaptureDisplay display_;
    QTemporaryDir folder_;
};

TEST_F(ScreenServiceTest, StreamConfigurationsFollowTheSource) {
    screen_->scale = 2.0;
    const CaptureDisplay noMode{1, "X", Rect{0, 0, 1512, 982}, 0, 0, 1, true};
    const CaptureDisplay second{2, "Y", Rect{1920, 0, 1280, 800}, 2560, 1600, 2, false};
    CaptureWindow window;
    window.windowID = 99;
    window.frame = Rect{10, 20, 800, 600};
    CaptureWindow tiny = window;
    tiny.frame = Rect{0, 0, 0.4, 0.6};

    auto service = makeService();
    service->setShowCursorInCapture(true);
    const auto displays = test::await(service->startCapturing({noMode, display_}, folder()));
    const auto windowStream = test::await(service->startCapturingWindow(window, folder()));
    const auto tinyStream = test::await(service->startCapturingWindow(tiny, folder()));
    const auto region = test::await(service->startCapturingRegion(second, Rect{1920, 100, 640, 480}, folder()));
    screen_->scale.reset();
    const auto unscaled = test::await(service->startCapturingWindow(window, folder()));

    ASSERT_EQ(screen_->streams.size(), 6u);
    struct Expected {
        int width, height;
        bool scalesToFit;
    };
    const Expected expected[] = {{3024, 1964, false}, {320, 200, false}, {1600, 1200, true},
                                 {2, 2, true},        {1280, 960, true}, {1600, 1200, true}};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& config = screen_->streams[i]->request().configuration;
        EXPECT_EQ(config.width, expected[i].width) << i;
        EXPECT_EQ(config.height, expected[i].height) << i;
        EXPECT_EQ(config.scalesToFit, expected[i].scalesToFit) << i;
        EXPECT_EQ(config.minimumFrameInterval, MediaTime(1, 60)) << i;
        EXPECT_TRUE(config.showsCursor) << i;
    }
    const auto& regionConfig = screen_->streams[4]->request().configuration;
    ASSERT_TRUE(regionConfig.sourceRect);
    EXPECT_EQ(*regionConfig.sourceRect, (Rect{0, 100, 640, 480}));
    EXPECT_EQ(screen_->streams[4]->request().filter.displayID, 2u);
    EXPECT_EQ(screen_->streams[2]->request().filter.kind, ScreenContentFilter::Kind::Window);

    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].display.displayID, 1u);
    EXPECT_NE(displays[0].stream.sourceID, displays[1].stream.sourceID);
    EXPECT_EQ(displays[0].stream.movieURL,
              folder() / ("screen_" + displays[0].stream.sourceID.toString() + ".mov"));
    EXPECT_EQ(windowStream.movieURL.filename().string().substr(0, 7), "window_");
    EXPECT_EQ(tinyStream.width, 2);
    EXPECT_EQ(region.movieURL.filename().string().substr(0, 7), "region_");
    EXPECT_EQ(unscaled.width, 1600);
    EXPECT_EQ(service->runningStreamCount(), 6u);
    stop(*service);
    EXPECT_EQ(service->runningStreamCount(), 0u);
    for (const auto& s : screen_->streams) EXPECT_TRUE(s->isStopped());
}

TEST_F(ScreenServiceTest, OwnProcessIsLeftOutOfDisplayStreams) {
    CaptureWindow bar;
    bar.windowID = 5;
    bar.title = "Zelvo bar";
    bar.owningApplication = CaptureApplication{"Zelvo", "zelvo", 4242};
    bar.isOnScreen = true;
    screen_->content.windows = {bar};
    auto service = makeService();
    QCoro::waitFor(service->requestPermission());
    test::await(service->startCapturing({display_}, folder()));
    EXPECT_EQ(screen_->streams[0]->request().filter.excludedProcessIDs, std::vector<std::int64_t>{4242});
    stop(*service);
}

TEST_F(ScreenServiceTest, PausedFramesAreDroppedAndLaterOnesMovedBackForWriterAndLiveSink) {
    auto service = makeService();
    auto flag = std::make_shared<AtomicPauseFlag>();
    service->setPauseFlag(flag);
    const auto started = test::await(service->startCapturing({display_}, folder()));
    const Uuid id = started[0].stream.sourceID;
    std::vector<double> live;
    service->setLiveScreenSink(id,
                               [&](const ScreenFrame& f) { live.push_back(f.presentationTime.seconds()); });
    auto& stream = *screen_->streams[0];

    const auto movie = service->writer(id);
    ASSERT_TRUE(movie);
    auto deliver = [&](double t) {
        ScreenFrame f{PixelBuffer::create(320, 200), at(t), FrameStatus::Complete};
        stream.deliver(f);
        movie->frameCount();  // waits for the writer's queue, so the gate never fills
    };
    deliver(10.0);
    deliver(10.5);
    flag->markPaused(at(11));
    deliver(11.5);
    deliver(12.0);
    flag->markResume(at(13));
    deliver(13.5);
    deliver(14.0);
    ASSERT_EQ(live.size(), 4u);
    EXPECT_DOUBLE_EQ(live[0], 10.0);
    EXPECT_DOUBLE_EQ(live[1], 10.5);
    EXPECT_DOUBLE_EQ(live[2], 11.5);
    EXPECT_DOUBLE_EQ(live[3], 12.0);

    // Another source never reaches the sink.
    service->setLiveScreenSourceID(Uuid::random());
    deliver(14.5);
    EXPECT_EQ(live.size(), 4u);
    stop(*service);

    const auto media = decoded::decode(started[0].stream.movieURL);
    std::vector<double> times;
    for (const auto& p : media.pictures) times.push_back(p.time);
    const std::vector<double> expected = {0, 0.5, 1.5, 2.0, 2.5};
    ASSERT_EQ(times.size(), expected.size());
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 0.002) << i;
}

TEST_F(ScreenServiceTest, SystemAudioIsPausedRetimedAndKeptOnlyWhenNotEmpty) {
    testing::LogCapture logs;
    auto service = makeService();
    auto flag = std::make_shared<AtomicPauseFlag>();
    service->setPauseFlag(flag);
    service->setCaptureSystemAudio(true);
    const auto started = test::await(service->startCapturing({display_, display_}, folder()));
    ASSERT_EQ(audio_->streams.size(), 2u);
    EXPECT_EQ(audio_->streams[0]->request().sourceName, "zelvo_null.monitor");
    const Uuid first = started[0].stream.sourceID;
    const Uuid second = started[1].stream.sourceID;
    EXPECT_EQ(service->systemAudioURL(first), folder() / ("sysaudio_" + first.toString() + ".m4a"));

    // Half a second of sound on the first stream only, with a pause of 1 s in the middle.
    for (int i = 0; i < 25; ++i)
        audio_->streams[0]->deliver(test::makeAudioBuffer(480, at(20 + i * 0.01), 0.25f));
    flag->markPaused(at(20.25));
    for (int i = 0; i < 50; ++i)
        audio_->streams[0]->deliver(test::makeAudioBuffer(480, at(20.25 + i * 0.01), 0.9f));
    flag->markResume(at(21.25));
    for (int i = 0; i < 25; ++i)
        audio_->streams[0]->deliver(test::makeAudioBuffer(480, at(21.25 + i * 0.01), 0.25f));
    stop(*service);

    const auto kept = service->systemAudioURL(first);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(service->systemAudioURL(second));
    EXPECT_TRUE(
        logs.contains("[ScreenCapture] Preserved system audio URL for " + first.toString().substr(0, 8)));
    const auto media = decoded::decode(*kept);
    EXPECT_NEAR(media.durationSeconds, 0.5, 0.05);
    // No sample of the paused stretch (0.9) made it into the file.
    float peak = 0;
    for (float v : media.audio) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.5f);

    // The next stop forgets what the last one kept.
    stop(*service);
    EXPECT_FALSE(service->systemAudioURL(first));
}

TEST_F(ScreenServiceTest, StopWithoutStreamsFinishesLeftoverWriters) {
    testing::LogCapture logs;
    auto service = makeService();
    screen_->startFailure = captureError(CaptureErrorCode::DisplayNotFound);
    EXPECT_THROW(test::await(service->startCapturing({display_}, folder())), Error);
    EXPECT_EQ(service->runningStreamCount(), 0u);
    stop(*service);
    // The writer registered before the failed start was cancelled: no movie, no frames.
    EXPECT_TRUE(logs.contains("[ScreenStreamWriter] ⚠️ finish() called but no frames received"));
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(ScreenServiceTest, AStreamThatEndsByItselfIsReportedAndItsMovieStillFinished) {
    auto service = makeService();
    std::optional<std::string> reported;
    QObject::connect(service.get(), &ScreenCaptureService::streamStopped,
                     [&](const Uuid&, const Error& e) { reported = e.description(); });
    const auto started = test::await(service->startCapturing({display_}, folder()));
    auto& stream = *screen_->streams[0];
    const auto movie = service->writer(started[0].stream.sourceID);
    for (int i = 0; i < 5; ++i) {
        stream.deliver(ScreenFrame{PixelBuffer::create(320, 200), at(1 + i / 60.0)});
        movie->frameCount();
    }
    EXPECT_EQ(service->droppedFrames(started[0].stream.sourceID), 0);
    stream.endWithError(captureError(CaptureErrorCode::DisplayNotFound, "unplugged"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(reported);
    const auto error = service->streamError(started[0].stream.sourceID);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), static_cast<int>(CaptureErrorCode::DisplayNotFound));
    stop(*service);
    EXPECT_EQ(decoded::decode(started[0].stream.movieURL).pictures.size(), 5u);
}

TEST_F(ScreenServiceTest, FramesDeliveredWhileTheStreamStopsAreInTheMovieAsTheLiveSinkSawThem) {
    auto service = makeService();
    service->setPauseFlag(std::make_shared<AtomicPauseFlag>());
    const auto started = test::await(service->startCapturing({display_}, folder()));
    const Uuid id = started[0].stream.sourceID;
    int live = 0;
    service->setLiveScreenSink(id, [&](const ScreenFrame&) { ++live; });
    auto& stream = *screen_->streams[0];
    const auto movie = service->writer(id);
    auto deliver = [&](int i) {
        stream.deliver(ScreenFrame{PixelBuffer::create(320, 200), at(1 + i / 60.0)});
        movie->frameCount();
    };
    for (int i = 0; i < 4; ++i) deliver(i);
    // The grab's last tick lands after the stop has begun, before the stream has stopped.
    stream.whileStopping = [&] { deliver(4); };
    stop(*service);
    EXPECT_EQ(live, 5);
    EXPECT_EQ(movie->frameCount(), 5);
    EXPECT_EQ(decoded::decode(started[0].stream.movieURL).pictures.size(), 5u);
    EXPECT_FALSE(service->writer(id));
}

TEST_F(ScreenServiceTest, PermissionIsRetriedTwiceOneSecondApart) {
    struct Case {
        int failures;
        bool authorized;
        int requests;
        const char* line;
    };
    const Case cases[] = {
        {0, true, 1, "[ScreenCapture] Authorized (attempt 1): 1 displays, 0 windows"},
        {1, true, 2, "[ScreenCapture] Authorized (attempt 2): 1 displays, 0 windows"},
        {3, false, 3, "[ScreenCapture] Screen capture authorization failed after retries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        testing::LogCapture logs;
        screen_->contentRequests = 0;
        screen_->failingContentRequests = c.failures;
        auto service = makeService();
        auto task = service->requestPermission();
        EXPECT_TRUE(service->hasRequestedPermission());
        int waits = 0;
        while (!task.isReady() && waits < 5) {
            ASSERT_EQ(timers_.activeCount(), 1u);
            timers_.advance(1s);
            ++waits;
        }
        EXPECT_TRUE(task.isReady());
        EXPECT_EQ(waits, c.requests - 1);
        EXPECT_EQ(screen_->contentRequests, c.requests);
        EXPECT_EQ(service->isAuthorized(), c.authorized);
        EXPECT_TRUE(logs.contains(c.line));
        EXPECT_EQ(service->availableDisplays().size(), c.authorized ? 1u : 0u);
    }
}

TEST_F(ScreenServiceTest, FailedRequestKeepsTheEarlierLists) {
    auto service = makeService();
    QCoro::waitFor(service->requestPermission());
    ASSERT_TRUE(service->isAuthorized());
    screen_->failingContentRequests = 3;
    auto task = service->requestPermission();
    timers_.advance(1s);
    timers_.advance(1s);
    ASSERT_TRUE(task.isReady());
    EXPECT_FALSE(service->isAuthorized());
    EXPECT_EQ(service->availableDisplays().size(), 1u);
}

// ---- the window list

CaptureWindow makeWindow(std::uint32_t id, std::string title, std::optional<std::string> app, Rect frame,
                         WindowLayer layer = WindowLayer::Normal, std::int64_t pid = 100) {
    CaptureWindow w;
    w.windowID = id;
    w.title = std::move(title);
    if (app) w.owningApplication = CaptureApplication{*app, *app, pid};
    w.frame = frame;
    w.isOnScreen = true;
    w.layer = layer;
    return w;
}

TEST(WindowInfoTest, OffersOnlyRecordableWindows) {
    const OwnApplication own{"zelvo", 4242};
    const Rect big{0, 0, 400, 300};
    struct Case {
        CaptureWindow window;
        bool available;
        bool offered;
    };
    const std::vector<Case> cases = {
        {makeWindow(1, "Editor", "gedit", big), true, true},
        {makeWindow(2, "", "gedit", big), false, false},
        {makeWindow(3, "No owner", std::nullopt, big), true, false},
        {makeWindow(4, "Zelvo bar", "zelvo", big), false, false},
        {makeWindow(5, "Other process", "other", big, WindowLayer::Normal, 4242), false, false},
        {makeWindow(6, "Panel", "xfce4-panel", big), true, false},
        {makeWindow(7, "Desktop", "plasmashell", big), true, false},
        {makeWindow(8, "Docked", "gedit", big, WindowLayer::Dock), true, false},
        {makeWindow(9, "Exactly", "gedit", Rect{0, 0, 80, 50}), true, true},
        {makeWindow(10, "Narrow", "gedit", Rect{0, 0, 79.5, 50}), true, false},
        {makeWindow(11, "Backdrop", "gedit", big), true, false},
        {makeWindow(12, "Desktop Picture 2", "gedit", big), true, false},
        {makeWindow(13, "Item-0", "gedit", big), true, false},
        {makeWindow(14, "Notes Backup", "gedit", big), true, true},
        {makeWindow(15, "Plasma thing", "plasma-widget", big), true, false},
    };
    std::vector<CaptureWindow> windows;
    for (const auto& c : cases) windows.push_back(c.window);
    CaptureWindow hidden = makeWindow(16, "Hidden", "gedit", big);
    hidden.isOnScreen = false;
    windows.push_back(hidden);

    const auto available = capturableWindows(windows, own);
    const auto infos = buildWindowInfos(windows, own, {});
    for (const auto& c : cases) {
        const auto id = c.window.windowID;
        const bool inAvailable =
            std::any_of(available.begin(), available.end(), [&](auto& w) { return w.windowID == id; });
        const bool inInfos =
            std::any_of(infos.begin(), infos.end(), [&](auto& w) { return w.windowID == id; });
        EXPECT_EQ(inAvailable, c.available) << c.window.title;
        EXPECT_EQ(inInfos, c.offered) << c.window.title;
    }
    EXPECT_TRUE(std::none_of(available.begin(), available.end(), [](auto& w) { return w.windowID == 16; }));
}

TEST(WindowInfoTest, SortsByApplicationThenTitleByCodePointAndMakesHalfSizeThumbnails) {
    const OwnApplication own{"zelvo", 1};
    const Rect big{0, 0, 400, 300};
    const std::vector<CaptureWindow> windows = {
        makeWindow(1, "alpha", "b-app", big), makeWindow(2, "Zed", "b-app", big),
        makeWindow(3, "same", "a-app", big),  makeWindow(4, "same", "a-app", big),
        makeWindow(5, "Z", "B-app", big),
    };
    const auto infos = buildWindowInfos(windows, own, [](std::uint32_t id) -> PixelBufferRef {
        if (id == 2) return PixelBuffer::create(1001, 601);
        if (id == 5) return PixelBuffer::create(1, 1);
        return nullptr;
    });
    std::vector<std::uint32_t> order;
    for (const auto& i : infos) order.push_back(i.windowID);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 3, 4, 2, 1}));
    EXPECT_EQ(infos[3].thumbnail.size(), QSize(500, 300));
    EXPECT_TRUE(infos[0].thumbnail.isNull());
    EXPECT_TRUE(infos[1].thumbnail.isNull());
    EXPECT_EQ(infos[3].appName, "b-app");
    EXPECT_EQ(infos[3].bounds, big);
}

}  // namespace
}  // namespace zelvo
