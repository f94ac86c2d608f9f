// The window that plays an imported movie during its take, as the program opens it through the
// coordinator: its title and size, its picture, playing and pausing with the take, stopping on its
// last picture, and closing when the take stops or is discarded.
#include "AppTestSupport.h"
#include "app/DesktopRecording.h"
#include "app/ImportedVideoWindow.h"
#include "editor/player/PreviewPlayer.h"
#include "instant/ResultPlayer.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/testing/FakeAudioPlayer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <optional>

namespace zelvo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The top-level movie window on show, if any.
ImportedVideoWindow* shownMovieWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<ImportedVideoWindow*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

bool spinUntil(const std::function<bool()>& done, testing::ManualTimerSource* timers = nullptr) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timers) timers->advance(10ms);
    }
    return done();
}

class ImportedMovieTake : public ::testing::Test, protected testing::ShellParts {
protected:
    testing::FakeAudioPlayerFactory audio;
    std::unique_ptr<DesktopRecordingCoordinator> coordinator;
    fixture::TestFolder media;

    void SetUp() override {
        DesktopRecordingCoordinatorOptions options;
        options.screen = screen;
        options.microphones = microphone;
        options.cameras = camera;
        options.devices = std::make_shared<test::FakeVideoCapture>();
        options.audioServiceOptions.delay = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        options.keyTap = [](std::shared_ptr<SerialQueue>, InputTapCallbacks) -> std::unique_ptr<InputTap> {
            return nullptr;
        };
        options.clock = &app.clock;
        options.timers = &app.timers;
        options.defaults = &app.defaults;
        options.sessionRoot = app.dir.filePath("sessions").toStdString();
        options.importedVideoPlayer =
            importedVideoWindowFactory(std::shared_ptr<AudioPlayerFactory>(&audio, [](AudioPlayerFactory*) {}));
        coordinator = std::make_unique<DesktopRecordingCoordinator>(std::move(options));
        run(coordinator->initializeServices());
        coordinator->setRecordingMode(RecordingMode::editLater);
    }

    void TearDown() override {
        coordinator->discard();
        spinUntil([&] { return !coordinator->isBusy(); }, &app.timers);
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void run(QCoro::Task<void> task) {
        bool done = false;
        std::exception_ptr error;
        auto wrapper = [&]() -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto running = wrapper();
        ASSERT_TRUE(spinUntil([&] { return done; }, &app.timers)) << "the task did not finish";
        if (error) std::rethrow_exception(error);
    }

    fs::path movie(const std::string& name, fixture::MovieSpec spec) {
        const fs::path file = media.file(name);
        fixture::writeMovie(file, spec);
        return file;
    }

    ImportedVideoWindow* startTake(const fs::path& file) {
        coordinator->setImportedVideoURL(file);
        coordinator->setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{file.string()}});
        run(coordinator->startRecording());
        return shownMovieWindow();
    }
};

TEST_F(ImportedMovieTake, TheWindowIsTitledSizedFromTheMovieCentredFloatingAndResizable) {
    struct Case {
        const char* name;
        int width, height, rotation;
        QSize content;
    };
    const Case cases[] = {
        {"Small.mov", 320, 180, 0, {320, 180}},
        {"Wide.mp4", 1280, 720, 0, {960, 540}},
        {"Portrait.mov", 160, 640, 0, {160, 540}},
        {"Turned.mov", 640, 160, 90, {160, 540}},  // shown upright: 160 x 640
    };
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::MovieSpec spec;
        spec.frameCount = 6;
        spec.width = c.width;
        spec.height = c.height;
        spec.rotationDegrees = c.rotation;
        ImportedVideoWindow* window = startTake(movie(c.name, spec));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString("Imported Video \u2014 ") + c.name);
        EXPECT_EQ(window->size(), c.content);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);  // a title bar with its close button
        EXPECT_LT(window->minimumWidth(), window->maximumWidth());      // resizable
        const QPoint centre = window->geometry().center();
        if (c.content.width() <= free.width()) {
            EXPECT_LE(std::abs(centre.x() - free.center().x()), 1);
        }
        if (c.content.height() <= free.height()) {
            EXPECT_LE(std::abs(centre.y() - free.center().y()), 1);
        }
        EXPECT_GE(window->geometry().top(), free.top());
        EXPECT_TRUE(window->player().isPlaying());
        coordinator->discard();
        ASSERT_TRUE(spinUntil([&] { return !coordinator->isBusy(); }, &app.timers));
        EXPECT_EQ(shownMovieWindow(), nullptr) << "the discard left the window open";
    }
}

TEST_F(ImportedMovieTake, ThePictureShowsAndPlaysWithTheTakeUntilItStops) {
    fixture::MovieSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frameCount = 90;
    spec.firstIndex = 40;
    spec.audio = {fixture::ToneTrack{}};
    ImportedVideoWindow* window = startTake(movie("Demo.mov", spec));
    ASSERT_NE(window, nullptr);
    QPointer<ImportedVideoWindow> watched(window);
    testing::FakeAudioPlayer* sound = audio.player(media.file("Demo.mov"));
    ASSERT_NE(sound, nullptr) << "the movie's sound is not played through the audio players";
    EXPECT_TRUE(sound->isPlaying());

    // The movie's own frames in the middle of the view.
    ASSERT_TRUE(spinUntil([&] { return window->player().picture().latestPicture() != nullptr; }));
    const QImage shot = window->view()->grab().toImage();
    const QRgb middle = shot.pixel(shot.width() / 2, shot.height() / 2);
    const int index = fixture::frameIndexOfColour(0xFF000000u | middle);
    EXPECT_GE(index, 40) << std::hex << middle;
    EXPECT_LT(index, 130) << std::hex << middle;

    // The take pauses and resumes it; the controls show while it does not play.
    coordinator->pauseRecording();
    EXPECT_FALSE(window->player().isPlaying());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(window->player().picture().isPlaying());
    EXPECT_TRUE(window->controls()->isVisible());
    EXPECT_EQ(window->playButton()->accessibleName(), "Play Movie");
    coordinator->resumeRecording();
    EXPECT_TRUE(window->player().isPlaying());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(window->playButton()->accessibleName(), "Pause Movie");

    // The stop closes it and lets it go.
    run([&]() -> QCoro::Task<void> { co_await coordinator->stopRecording(); }());
    EXPECT_FALSE(!watched.isNull() && watched->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ImportedMovieTake, AWindowTheUserClosedStaysClosedWhenTheTakeResumes) {
    fixture::MovieSpec spec;
    ImportedVideoWindow* window = startTake(movie("Clip.mov", spec));
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->player().isPlaying());
    coordinator->pauseRecording();
    coordinator->resumeRecording();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->player().isPlaying());
}

// At its end the movie stops on its last picture; the take's resume leaves it there, its own play
// button starts it over.
TEST(ImportedVideoWindow, StopsAtItsEndAndStartsOverFromItsPlayButton) {
    fixture::TestFolder media;
    fixture::MovieSpec spec;
    spec.frameCount = 30;  // one second
    fixture::writeMovie(media.file("One.mov"), spec);
    testing::ManualClock clock(50);
    testing::FakeAudioPlayerFactory audio;
    std::unique_ptr<ImportedVideoPlayback> playback =
        openImportedVideoWindow({media.file("One.mov"), {64, 36}, "Imported Video \u2014 One.mov"}, &audio, &clock);
    ImportedVideoWindow* window = playback->window();
    ASSERT_NE(window, nullptr);
    ResultPlayer& player = window->player();
    EXPECT_TRUE(player.isPlaying());
    clock.advance(400ms);
    player.observe();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.currentTime(), 0.4, 1e-6);
    clock.advance(700ms);
    player.observe();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.hasEnded());
    EXPECT_NEAR(player.currentTime(), player.duration(), 1e-6);
    EXPECT_EQ(window->timeLabel()->text(), "0:01 / 0:01");

    playback->pause();
    playback->play();
    EXPECT_FALSE(player.isPlaying()) << "the take's resume started an ended movie over";

    QTest::mouseClick(window->playButton(), Qt::LeftButton);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.currentTime(), 0, 1e-6);
    clock.advance(200ms);
    player.observe();
    EXPECT_NEAR(player.currentTime(), 0.2, 1e-6);

    QPointer<ImportedVideoWindow> watched(window);
    playback->close();
    EXPECT_FALSE(watched->isVisible());
    EXPECT_FALSE(player.isPlaying());
    playback.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// Centred, unless it would cover the recording bar: then just above or below it, whichever is
// nearer the middle and fits on the screen with its title bar.
TEST(ImportedVideoWindow, OpensCentredOrBesideTheBarItWouldCover) {
    fixture::TestFolder media;
    fixture::MovieSpec spec;
    fixture::writeMovie(media.file("Clip.mov"), spec);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint middle = free.center();
    struct Case {
        const char* what;
        std::vector<QRect> keepClear;
        int expectedTop;  // of the content
    };
    const int height = 180;
    const QRect bar(middle.x() - 250, middle.y() - 20, 500, 40);
    const QRect low(middle.x() - 250, middle.y() + 40, 500, 40);
    const Case cases[] = {
        {"nothing to keep clear", {}, middle.y() - height / 2},
        {"a panel far off", {QRect(free.left(), free.top(), 40, 40)}, middle.y() - height / 2},
        {"the bar in the middle", {bar}, bar.top() - 16 - height},
        {"the bar low, the camera bubble off", {QRect(free.left(), free.top(), 40, 40), low},
         low.top() - 16 - height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::FakeAudioPlayerFactory audio;
        auto playback = openImportedVideoWindow({media.file("Clip.mov"), {320, double(height)}, "Imported Video \u2014 Clip.mov"},
                                                &audio, nullptr, c.keepClear);
        const QRect frame = playback->window()->geometry();
        EXPECT_LE(std::abs(frame.center().x() - middle.x()), 1);
        EXPECT_LE(std::abs(frame.top() - c.expectedTop), 1);
        for (const QRect& clear : c.keepClear) EXPECT_FALSE(frame.adjusted(0, -32, 0, 0).intersects(clear));
        playback->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace zelvo
