// The screen service on the Wayland backend, in the headless session of scripts/test: the desktop
// portal casts the headless output through PipeWire, and what it records is read back from the
// movie.

#include "capture/AtomicPauseFlag.h"
#include "capture/ScreenCaptureService.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/tests/DecodedMedia.h"

#include "AudioFixtures.h"
#include "ScreenTestApplication.h"
#include "WaylandTestSession.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new test::ScreenTestApplication);

// The span of frame times a stream delivered, so a test waits for recorded time, not for time.
class RecordedSpan {
public:
    void add(const ScreenFrame& frame) {
        std::lock_guard lock(mutex_);
        const double t = frame.presentationTime.seconds();
        if (!first_) first_ = t;
        last_ = t;
        changed_.notify_all();
    }
    bool waitFor(double seconds, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return first_ && last_ - *first_ >= seconds; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<double> first_;
    double last_ = 0;
};

// The left edge of the client's green square in row y, -1 when it is not there.
int squareLeft(const PixelBuffer& image, int y) {
    for (int x = 0; x < image.width(); ++x) {
        const std::uint32_t p = image.pixel(x, y);
        if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80) return x;
    }
    return -1;
}

class WaylandRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZELVO_REQUIRE_WAYLAND_SESSION();
        ZELVO_REQUIRE_ENV("DISPLAY");
        settings_ = std::make_unique<UserDefaults>(folder() / "zelvo.conf");
        service_ = makeService();
    }
    void TearDown() override {
        if (service_) QCoro::waitFor(service_->stopCapturing());
    }

    std::unique_ptr<ScreenCaptureService> makeService() {
        auto service = std::make_unique<ScreenCaptureService>(ScreenCaptureService::Dependencies{
            test::makeTestWaylandCapture(settings_.get(), std::make_shared<ScreenCursorFeed>()), nullptr, nullptr,
            OwnApplication::current()});
        service->setPauseFlag(std::make_shared<AtomicPauseFlag>());
        return service;
    }

    // Records the first display for `seconds` of recorded time; its movie.
    fs::path record(double seconds) {
        QCoro::waitFor(service_->requestPermission());
        EXPECT_TRUE(service_->isAuthorized());
        if (service_->availableDisplays().empty()) return {};
        const auto display = service_->availableDisplays().front();
        const auto started = test::await(service_->startCapturing({display}, folder()));
        EXPECT_EQ(started.size(), 1u);
        if (started.empty()) return {};
        RecordedSpan span;
        service_->setLiveScreenSink(started[0].stream.sourceID, [&span](const ScreenFrame& f) { span.add(f); });
        EXPECT_TRUE(span.waitFor(seconds, 20s));
        QCoro::waitFor(service_->stopCapturing());
        service_->setLiveScreenSink(std::nullopt, nullptr);
        return started[0].stream.movieURL;
    }

    fs::path folder() const { return fs::path(folder_.path().toStdString()); }

    QTemporaryDir folder_;
    std::unique_ptr<UserDefaults> settings_;
    std::unique_ptr<ScreenCaptureService> service_;
};

TEST_F(WaylandRecordingTest, TwoSecondsOfTheOutputShowTheClientsMovingSquareAndTheNextTakeAsksNoMore) {
    test::WaylandSquareClient client;
    ASSERT_TRUE(client.ready());
    const fs::path movie = record(2.0);
    ASSERT_FALSE(movie.empty());
    const auto media = decoded::decode(movie);
    ASSERT_EQ(media.streams.size(), 1u);
    EXPECT_EQ(media.streams[0].width, 1920);
    EXPECT_EQ(media.streams[0].height, 1080);
    // On a busy machine the encoder's gate refuses frames it cannot take in time, never the motion.
    ASSERT_GE(media.pictures.size(), 12u);
    EXPECT_GE(media.pictures.back().time - media.pictures.front().time, 1.8);
    // The square (160 pixels, rows 460 to 620) is in every picture, and it moves.
    int leftmost = 1920, rightmost = -1;
    for (std::size_t i = 0; i < media.pictures.size(); i += 2) {
        const int x = squareLeft(*media.pictures[i].pixels, 540);
        ASSERT_GE(x, 0) << "picture " << i;
        EXPECT_EQ(squareLeft(*media.pictures[i].pixels, 440), -1);
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
    }
    EXPECT_GT(rightmost - leftmost, 300);

    // The portal handed a restore token for the display, kept in the settings store; the next take
    // of the same display starts with it.
    const auto display = service_->availableDisplays().front();
    const std::string key = "capture.wayland.restoreToken.display." + std::to_string(display.displayID);
    const std::string token = settings_->stringValue(key, "");
    EXPECT_FALSE(token.empty());
    service_ = makeService();
    EXPECT_FALSE(record(0.5).empty());
    EXPECT_FALSE(settings_->stringValue(key, "").empty());
}

}  // namespace
}  // namespace zelvo
