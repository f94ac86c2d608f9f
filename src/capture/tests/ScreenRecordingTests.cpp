// The screen service against the test display (Xvfb, 1920 x 1080) and the test sound server (the
// null output "zelvo_null"): what it records is read back from the movies.

#include "capture/AtomicPauseFlag.h"
#include "capture/ScreenCaptureService.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/core/Clock.h"
#include "platform/media/tests/DecodedMedia.h"

#include "IntegrationEnvironment.h"
#include "PulseTestAudio.h"
#include "X11TestWindows.h"

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include <qcoro/qcorotask.h>
#include "ScreenTestApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new test::ScreenTestApplication);

// The real sound server, with the system's sound taken from a private output of the test, so
// tones of other tests on the shared default output do not mix in.
class PrivateOutputAudio final : public AudioCapture {
public:
    PrivateOutputAudio(std::unique_ptr<AudioCapture> real, std::string monitor)
        : real_(std::move(real)), monitor_(std::move(monitor)) {}
    CapturePermission accessStatus() override { return real_->accessStatus(); }
    std::vector<AudioSource> sources() override { return real_->sources(); }
    std::optional<std::string> defaultSourceName() override { return real_->defaultSourceName(); }
    std::optional<std::string> systemAudioSourceName() override { return monitor_; }
    std::unique_ptr<AudioCaptureStream> startStream(const std::string& name,
                                                    std::optional<AudioFormat> format,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    AudioStreamCallbacks callbacks) override {
        return real_->startStream(name, format, std::move(queue), std::move(callbacks));
    }

private:
    std::unique_ptr<AudioCapture> real_;
    std::string monitor_;
};

// Counts the frames a stream delivered, so a test waits for frames, not for time.
class FrameCounter {
public:
    void add(const ScreenFrame& frame) {
        std::lock_guard guard(mutex_);
        ++count_;
        last_ = frame.presentationTime;
        changed_.notify_all();
    }
    bool waitFor(int count, std::chrono::seconds limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
    }
    int count() const {
        std::lock_guard guard(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
    MediaTime last_;
};

// The horizontal centre of the pixels of a colour (within a tolerance) in rows [top, bottom), -1
// when there are none.
double centreOf(const PixelBuffer& image, std::uint32_t rgb, int step = 2, int top = 0, int bottom = -1) {
    double sum = 0;
    int n = 0;
    if (bottom < 0) bottom = image.height();
    for (int y = top; y < bottom; y += step) {
        for (int x = 0; x < image.width(); x += step) {
            const std::uint32_t p = image.pixel(x, y);
            const int dr = int((p >> 16) & 0xFF) - int((rgb >> 16) & 0xFF);
            const int dg = int((p >> 8) & 0xFF) - int((rgb >> 8) & 0xFF);
            const int db = int(p & 0xFF) - int(rgb & 0xFF);
            if (std::abs(dr) < 60 && std::abs(dg) < 60 && std::abs(db) < 60) {
                sum += x;
                ++n;
            }
        }
    }
    return n > 0 ? sum / n : -1;
}

class ScreenRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_ENV("DISPLAY");
        // Tests of several programs share the display at once: each keeps to its own area (these
        // below y = 600, the capture layer's above).
        windows_ = std::make_unique<test::X11TestWindows>();
        service_ = std::make_unique<ScreenCaptureService>(ScreenCaptureService::Dependencies{
            makeScreenCaptureX11(), makeAudioCapturePulse(), nullptr, OwnApplication::current()});
        flag_ = std::make_shared<AtomicPauseFlag>();
        service_->setPauseFlag(flag_);
        QCoro::waitFor(service_->requestPermission());
        ASSERT_TRUE(service_->isAuthorized());
    }
    void TearDown() override {
        if (service_) QCoro::waitFor(service_->stopCapturing());
    }

    void countFramesOf(const Uuid& id) {
        service_->setLiveScreenSink(id, [this](const ScreenFrame& f) { frames_.add(f); });
    }
    fs::path folder() const { return fs::path(folder_.path().toStdString()); }

    std::unique_ptr<test::X11TestWindows> windows_;
    std::unique_ptr<ScreenCaptureService> service_;
    std::shared_ptr<AtomicPauseFlag> flag_;
    FrameCounter frames_;
    QTemporaryDir folder_;
};

TEST_F(ScreenRecordingTest, DisplayMovieFollowsAMovingSquare) {
    const std::uint32_t square =
        windows_->create(test::square(100, 900, 120, 120, 0xFF0000).withTitle("square"));
    const auto display = service_->availableDisplays().front();
    const auto started = test::await(service_->startCapturing({display}, folder()));
    ASSERT_EQ(started.size(), 1u);
    countFramesOf(started[0].stream.sourceID);
    ASSERT_TRUE(frames_.waitFor(3));
    // The square crosses the screen while the display is recorded.
    std::atomic<bool> moving{true};
    std::thread mover([&] {
        for (int x = 100; moving && x < 1600; x += 20) {
            windows_->move(square, x, 900);
            windows_->raise(square);
            windows_->sync();
            std::this_thread::sleep_for(16ms);
        }
    });
    ASSERT_TRUE(frames_.waitFor(30));
    moving = false;
    mover.join();
    QCoro::waitFor(service_->stopCapturing());

    const auto media = decoded::decode(started[0].stream.movieURL);
    ASSERT_EQ(media.streams.size(), 1u);
    EXPECT_EQ(media.streams[0].codec, "h264");
    EXPECT_EQ(media.streams[0].width, display.pixelWidth);
    EXPECT_EQ(media.streams[0].height, display.pixelHeight);
    // Frames the encoder could not take in time are refused at the gate; a debug build on a busy
    // machine loses many, but never the order or the motion.
    ASSERT_GE(media.pictures.size(), 8u);
    EXPECT_NEAR(media.pictures.front().time, 0, 1e-6);
    const double first = centreOf(*media.pictures.front().pixels, 0xFF0000, 4, 910, 1010);
    const double last = centreOf(*media.pictures.back().pixels, 0xFF0000, 4, 910, 1010);
    EXPECT_NEAR(first, 160, 40);
    EXPECT_GT(last, first + 200);
    // Frame times follow the capture clock, at most 60 a second.
    const double span = media.pictures.back().time - media.pictures.front().time;
    EXPECT_GT(span, (media.pictures.size() - 1) / 61.0);
}

TEST_F(ScreenRecordingTest, WindowMovieShowsOnlyTheWindow) {
    windows_->create(test::square(200, 620, 240, 160, 0x00FF00).withTitle("zelvo window target").withPid(1));
    QCoro::waitFor(service_->requestPermission());
    const auto& infos = service_->windowInfos();
    const auto it =
        std::find_if(infos.begin(), infos.end(), [](auto& i) { return i.title == "zelvo window target"; });
    ASSERT_NE(it, infos.end());
    EXPECT_EQ(it->thumbnail.size(), QSize(120, 80));
    const auto started = test::await(service_->startCapturingWindow(it->scWindow, folder()));
    countFramesOf(started.sourceID);
    ASSERT_TRUE(frames_.waitFor(10));
    QCoro::waitFor(service_->stopCapturing());

    const auto media = decoded::decode(started.movieURL);
    EXPECT_EQ(media.streams.at(0).width, started.width);
    ASSERT_GE(media.pictures.size(), 5u);
    const auto& picture = *media.pictures.back().pixels;
    const std::uint32_t centre = picture.pixel(picture.width() / 2, picture.height() / 2);
    EXPECT_GT((centre >> 8) & 0xFF, 200u);
    EXPECT_LT((centre >> 16) & 0xFF, 60u);
}

TEST_F(ScreenRecordingTest, RegionMovieIsTheRegionAndPausesLeaveNoGap) {
    windows_->create(test::square(600, 620, 160, 240, 0x0000FF).withTitle("blue"));
    windows_->create(test::square(760, 620, 160, 240, 0xFFFF00).withTitle("yellow"));
    const auto display = service_->availableDisplays().front();
    const auto started = test::await(service_->startCapturingRegion(display, Rect{600, 620, 320, 240}, folder()));
    EXPECT_EQ(started.width, 320);
    EXPECT_EQ(started.height, 240);
    countFramesOf(started.sourceID);
    ASSERT_TRUE(frames_.waitFor(15));
    const MediaTime recordingStart = hostTime();
    flag_->markPaused(hostTime());
    const MediaTime pauseStart = hostTime();
    std::this_thread::sleep_for(500ms);  // the capture runs on the real clock: a real pause
    flag_->markResume(hostTime());
    const double paused = (hostTime() - pauseStart).seconds();
    const int before = frames_.count();
    ASSERT_TRUE(frames_.waitFor(before + 15));
    const double recorded = (hostTime() - recordingStart).seconds() - paused;
    QCoro::waitFor(service_->stopCapturing());
    EXPECT_GE(flag_->totalPauseOffset().seconds(), 0.5);

    const auto media = decoded::decode(started.movieURL);
    EXPECT_EQ(media.streams.at(0).width, 320);
    EXPECT_EQ(media.streams.at(0).height, 240);
    ASSERT_GE(media.pictures.size(), 25u);
    double largestGap = 0;
    for (std::size_t i = 1; i < media.pictures.size(); ++i) {
        largestGap = std::max(largestGap, media.pictures[i].time - media.pictures[i - 1].time);
    }
    EXPECT_LT(largestGap, paused * 0.9) << "the pause left a hole in the movie";
    // 15 frames before the pause (about 0.25 s) plus what came after it, without the pause.
    EXPECT_LT(media.pictures.back().time, recorded + 0.5);
    const auto& picture = *media.pictures.back().pixels;
    EXPECT_NEAR(centreOf(picture, 0x0000FF), 80, 10);
    EXPECT_NEAR(centreOf(picture, 0xFFFF00), 240, 10);
}

TEST_F(ScreenRecordingTest, SystemAudioRecordsTheToneOfTheDefaultOutput) {
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    const std::string output = "zelvo_system_" + std::to_string(::getpid());
    test::LoadedModule sink("module-null-sink rate=48000 channels=2 sink_name=" + output);
    ASSERT_TRUE(sink.isLoaded());
    QCoro::waitFor(service_->stopCapturing());
    service_ = std::make_unique<ScreenCaptureService>(ScreenCaptureService::Dependencies{
        makeScreenCaptureX11(),
        std::make_shared<PrivateOutputAudio>(makeAudioCapturePulse(), output + ".monitor"), nullptr,
        OwnApplication::current()});
    service_->setPauseFlag(flag_);
    QCoro::waitFor(service_->requestPermission());
    service_->setCaptureSystemAudio(true);
    const auto display = service_->availableDisplays().front();
    const auto started = test::await(service_->startCapturingRegion(display, Rect{1400, 700, 64, 64}, folder()));
    countFramesOf(started.sourceID);
    ASSERT_TRUE(frames_.waitFor(5));
    const MediaTime toneStart = hostTime();
    {
        test::TonePlayer tone(output.c_str(), 440);
        ASSERT_TRUE(tone.isPlaying());
        // An idle null output is suspended and wakes with the tone, and its monitor starts late:
        // keep the tone going for three seconds of the stream's own frames.
        ASSERT_TRUE(frames_.waitFor(5 + 150));
        while ((hostTime() - toneStart).seconds() < 3.0) ASSERT_TRUE(frames_.waitFor(frames_.count() + 1));
    }
    const double toneSeconds = (hostTime() - toneStart).seconds();
    QCoro::waitFor(service_->stopCapturing());

    const auto url = service_->systemAudioURL(started.sourceID);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->filename().string(), "sysaudio_" + started.sourceID.toString() + ".m4a");
    const auto media = decoded::decode(*url);
    EXPECT_EQ(media.audioChannels, 2);
    EXPECT_EQ(media.audioSampleRate, 48000);
    // A fresh null output only starts delivering its monitor some time after the tone begins.
    EXPECT_GT(media.durationSeconds, 1.0);
    EXPECT_LT(media.durationSeconds, toneSeconds + 1.0);
    // The loudest half second holds the tone at its level (0.5 peak, 0.354 RMS).
    const std::size_t window = 24000;
    double best = 0;
    for (std::size_t first = 0; first + window <= media.audio.size() / 2; first += 4800) {
        best = std::max(best, decoded::rms(media.audio, 2, 0, first, window));
    }
    EXPECT_NEAR(best, 0.354, 0.05);
}

TEST_F(ScreenRecordingTest, AClosedWindowEndsItsStreamWithAnErrorAndTheMovieIsStillFinished) {
    const std::uint32_t target =
        windows_->create(test::square(1100, 620, 200, 120, 0xFF00FF).withTitle("closing"));
    QCoro::waitFor(service_->requestPermission());
    const auto& infos = service_->windowInfos();
    const auto it = std::find_if(infos.begin(), infos.end(), [](auto& i) { return i.title == "closing"; });
    ASSERT_NE(it, infos.end());
    const auto started = test::await(service_->startCapturingWindow(it->scWindow, folder()));
    countFramesOf(started.sourceID);
    ASSERT_TRUE(frames_.waitFor(10));
    std::optional<Error> reported;
    QObject::connect(service_.get(), &ScreenCaptureService::streamStopped,
                     [&](const Uuid&, const Error& e) { reported = e; });
    windows_->destroy(target);
    for (int i = 0; i < 200 && !reported; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(reported);
    EXPECT_TRUE(service_->streamError(started.sourceID));
    QCoro::waitFor(service_->stopCapturing());
    EXPECT_GE(decoded::decode(started.movieURL).pictures.size(), 5u);
}

}  // namespace
}  // namespace zelvo
