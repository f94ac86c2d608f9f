// The dialog's estimate from the content: a trial encode of a few spans of the export's own frames,
// against what whole exports of generated recordings weigh.
#include "export/ExportService.h"
#include "export/SizeEstimate.h"
#include "export/tests/GeneratedRecordings.h"
#include "platform/media/tests/FixtureMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "MainThreadStallWatchdog.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelvo {
namespace {

using fixture::camera;
using fixture::desk;
using fixture::painted;
using fixture::TestFolder;

constexpr int kFps = fixture::kRecordingFps;
constexpr double kLength = 8;

VideoLayer layerOf(const std::filesystem::path& movie, CapturedSourceType type) {
    VideoLayer layer;
    layer.name = type == CapturedSourceType::camera ? "Camera" : "Screen";
    layer.source.type = type;
    layer.source.fileURL = movie;
    return layer;
}

class SizeEstimateTest : public ::testing::Test {
protected:
    SizeEstimateTest() {
        environment.temporaryFolder = folder.file("tmp");
        environment.logFolder = folder.file("logs");
    }

    // The export as the dialog starts it, run to its end.
    double exported(const ExportSnapshot& snapshot, ExportSettings settings) {
        const auto output = folder.file(settings.format == VideoFormat::gif ? "out.gif" : "out.mp4");
        settings.outputURL = output;
        ExportService service(environment);
        std::optional<ExportService::Outcome> outcome;
        QObject::connect(&service, &ExportService::exportEnded, [&](ExportService::Outcome o) { outcome = o; });
        service.exportProject(snapshot, settings);
        const QDeadlineTimer bound(120'000);
        while (!outcome && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(outcome, ExportService::Outcome::finished) << service.error().value_or("");
        return double(std::filesystem::file_size(output));
    }

    // The trial as the dialog asks for it, on its worker, the main thread answering all along.
    std::optional<double> estimated(const ExportSnapshot& snapshot, const ExportSettings& settings) {
        SizeEstimateTrials trials(folder.file("tmp"));
        std::optional<double> bytes;
        QObject::connect(&trials, &SizeEstimateTrials::estimated, [&](std::uint64_t key, std::int64_t b) {
            EXPECT_EQ(key, 7u);
            bytes = double(b);
        });
        const test::ScopedStallCheck stallCheck;
        trials.request(snapshot, settings, 7);
        const QDeadlineTimer bound(120'000);
        while (!bytes && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return bytes;
    }

    TestFolder folder;
    ExportService::Environment environment;
};

TEST_F(SizeEstimateTest, ATrialOfTheContentIsWithinTwiceWhatTheExportWeighs) {
    const int frames = int(kLength * kFps);
    const auto still = painted(folder.file("still.mov"), 640, 360, frames, [](PixelBuffer& f, int) { desk(f, 0, 300, 200); });
    const auto moving = painted(folder.file("moving.mov"), 640, 360, frames,
                                [](PixelBuffer& f, int k) { desk(f, 2 * k, 100 + 4 * k, 80 + k); });
    const auto face = painted(folder.file("camera.mov"), 240, 180, frames, camera);

    struct Case {
        const char* what;
        std::vector<VideoLayer> layers;
        VideoFormat format;
    };
    VideoLayer cameraLayer = layerOf(face, CapturedSourceType::camera);
    cameraLayer.position = {0.85, 0.8};
    cameraLayer.size = {0.25, 0.35};
    const Case cases[] = {
        {"a still screen", {layerOf(still, CapturedSourceType::screen)}, VideoFormat::mp4},
        {"a moving screen with a camera", {layerOf(moving, CapturedSourceType::screen), cameraLayer}, VideoFormat::mp4},
        {"a moving screen as a GIF", {layerOf(moving, CapturedSourceType::screen)}, VideoFormat::gif},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportSnapshot snapshot;
        snapshot.timeline.duration = kLength;
        snapshot.layers = c.layers;
        snapshot.background.contentPadding = 0.055;  // the usual look: the screen over a backdrop
        snapshot.background.contentCornerRadius = 12;
        ExportSettings settings;
        settings.format = c.format;
        settings.videoBitrate = VideoBitrate::high;
        settings.resolution = {640, 360};
        settings.frameRate = kFps;

        const double real = exported(snapshot, settings);
        const std::optional<double> estimate = estimated(snapshot, settings);
        ASSERT_TRUE(estimate);
        SCOPED_TRACE(std::to_string(real) + " bytes written, " + std::to_string(*estimate) + " estimated");
        EXPECT_GT(*estimate, real / 2);
        EXPECT_LT(*estimate, real * 2);
        EXPECT_TRUE(std::filesystem::is_empty(folder.file("tmp"))) << "the trial's files are gone";
    }
}

// Asked again before the first answer, only the newest request is answered; a project that cannot
// be read answers nothing, so the estimate from the choices stands.
TEST(SizeEstimateTrials, OnlyTheNewestRequestIsAnsweredAndAFailureAnswersNothing) {
    TestFolder folder;
    const auto movie = painted(folder.file("screen.mov"), 160, 90, 60, [](PixelBuffer& f, int k) { desk(f, k, 10, 10); });
    ExportSnapshot snapshot;
    snapshot.timeline.duration = 2;
    snapshot.layers = {layerOf(movie, CapturedSourceType::screen)};
    ExportSettings settings;
    settings.resolution = {160, 90};
    settings.frameRate = kFps;

    SizeEstimateTrials trials(folder.file("tmp"));
    std::vector<std::uint64_t> answered;
    QObject::connect(&trials, &SizeEstimateTrials::estimated, [&](std::uint64_t key, std::int64_t bytes) {
        answered.push_back(key);
        EXPECT_GT(bytes, 0);
    });
    const auto settle = [&] {
        const QDeadlineTimer bound(60'000);
        while (trials.isRunning() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    };
    trials.request(snapshot, settings, 1);
    trials.request(snapshot, settings, 2);
    settle();
    EXPECT_EQ(answered, std::vector<std::uint64_t>{2});

    ExportSnapshot missing = snapshot;
    missing.layers[0].source.fileURL = folder.file("gone.mov");
    trials.request(missing, settings, 3);
    settle();
    EXPECT_EQ(answered, std::vector<std::uint64_t>{2});
}

}  // namespace
}  // namespace zelvo
