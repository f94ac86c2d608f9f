// A whole Instant take of the test display with the synthetic camera and a tone as the microphone:
// the movie is finished at the stop with the camera in its mask at its stored place and the tone in
// its sound; the result card shows it and saves it. Also the pictures of the setup screen, the live
// preview and the result card.

#include "instant/InstantLiveCompositor.h"
#include "instant/InstantPreviewPanel.h"
#include "instant/InstantResultView.h"
#include "instant/InstantSetupView.h"
#include "instant/ResultPlayer.h"
#include "editor/player/PreviewPlayer.h"
#include "editor/shell/tests/ShellTestSupport.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Uuid.h"
#include "platform/media/tests/DecodedMedia.h"
#include "recording/DesktopRecordingCoordinator.h"

#include "IntegrationEnvironment.h"
#include "InstantTestMovie.h"
#include "Screenshots.h"
#include "platform/capture/tests/PulseTestAudio.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace zelvo {
namespace {

namespace fs = std::filesystem;

// The take runs in real time: the event loop turns for that long.
void turnEventLoop(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

using test::Rgb;
using test::rgbAt;

TEST(InstantTakeX11, AFiveSecondTakeGivesAFinishedMovieTheCardShowsAndSaves) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    ZELVO_REQUIRE_ENV("PULSE_SERVER");
    testing::ShellFixture fixture;
    // A tone input of the test sound server stands in for the microphone.
    const test::LoadedModule microphone("module-sine-source source_name=zelvo_instant_mic rate=48000 frequency=440");
    ASSERT_TRUE(microphone.isLoaded());
    const fs::path root = fs::path(fixture.dir.path().toStdString());

    InstantPreferences prefs;
    prefs.background.type = BackgroundSettings::BackgroundType::color;
    prefs.background.color = {1, 0, 1, 1};
    prefs.background.contentPadding = 0.06;
    prefs.containerShadow = false;
    prefs.cameraShadow = false;
    prefs.cameraMask = MaskShape(MaskShape::Kind::circle);
    prefs.cameraLayout = std::pair{Point{0.75, 0.7}, Size{0.3, 0.3}};

    DesktopRecordingCoordinatorOptions o;
    o.screen = makeScreenCaptureX11();
    o.microphones = makeAudioCapturePulse();
    o.cameras = makeVideoCaptureSynthetic();
    o.devices = makeVideoCaptureSynthetic();
    o.defaults = fixture.store.get();
    o.sessionRoot = root / "sessions";
    o.diagnostics = false;
    o.audioServiceOptions.diagnosticsFolder = root;
    o.makeLiveCompositor = instantLiveCompositorFactory();
    o.instantPreferences = [prefs] { return prefs; };
    DesktopRecordingCoordinator coordinator(std::move(o));
    QCoro::waitFor(coordinator.initializeServices());
    QCoro::waitFor(coordinator.screenService().requestPermission());
    ASSERT_TRUE(coordinator.screenService().isAuthorized());
    for (const auto& source : coordinator.audioService().availableInputs())
        if (source.name == "zelvo_instant_mic") coordinator.audioService().setSelectedInput(source);
    ASSERT_TRUE(coordinator.audioService().selectedInput());
    coordinator.setSelectedCameraDeviceID(std::string(kSyntheticCameraID));
    coordinator.setRecordingMode(RecordingMode::instant);

    // A plain dark desktop behind the take, so the screen's pixels are known.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    QPalette dark = backdrop.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    backdrop.setPalette(dark);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    turnEventLoop(300);

    QCoro::waitFor(coordinator.startRecording());
    ASSERT_TRUE(coordinator.liveCompositor());
    InstantPreviewPanel preview;
    preview.show([&coordinator]() -> std::shared_ptr<const PixelBuffer> {
        auto compositor = coordinator.liveCompositor();
        return compositor ? compositor->latestPreview() : nullptr;
    });
    turnEventLoop(2500);
    ASSERT_TRUE(preview.view()->frame());
    ASSERT_TRUE(test::saveScreenshot(preview.panel()->grab().toImage(), "instant-preview.png"));
    turnEventLoop(2500);
    preview.hide();
    const RecordingSession session = QCoro::waitFor(coordinator.stopRecording());

    // The movie is finished at the stop, with picture and sound.
    ASSERT_TRUE(session.instantCompositeURL);
    const fs::path movie = *session.instantCompositeURL;
    ASSERT_TRUE(fs::exists(movie)) << movie;
    EXPECT_FALSE(session.instantCompositeWarning) << *session.instantCompositeWarning;
    // The take's folder keeps that one Instant movie beside the recorded sources.
    int instantMovies = 0;
    for (const auto& entry : fs::directory_iterator(movie.parent_path()))
        if (entry.path().filename().string().starts_with("Zelvo Instant Mode")) ++instantMovies;
    EXPECT_EQ(instantMovies, 1);
    const decoded::Media media = decoded::decode(movie);
    // How many frames a loaded machine keeps is the benchmark's business; the take's span is here.
    EXPECT_GT(media.durationSeconds, 3.0);
    ASSERT_FALSE(media.pictures.empty());
    const PixelBuffer& last = *media.pictures.back().pixels;
    EXPECT_LT(rgbAt(last, 0.01, 0.02).distance({255, 0, 255}), 60);  // the background in the padding
    // The camera at its stored centre, inside its circle; the bubble's square corner shows the screen.
    const double halfWidth = 0.3 * 1080 / last.width() / 2, halfHeight = 0.15;
    const Rgb centre = rgbAt(last, 0.75, 0.7);
    const Rgb corner = rgbAt(last, 0.75 - halfWidth * 0.92, 0.7 - halfHeight * 0.92);
    const Rgb beside = rgbAt(last, 0.75 - halfWidth * 1.3, 0.7 - halfHeight * 0.92);
    EXPECT_GT(centre.distance(corner), 60);
    EXPECT_LT(corner.distance(beside), 40);
    // The tone is heard from its offset on.
    ASSERT_GT(media.audioChannels, 0);
    const std::size_t second = static_cast<std::size_t>(media.audioSampleRate);
    ASSERT_GT(media.audio.size() / media.audioChannels, 2 * second);
    EXPECT_GT(decoded::rms(media.audio, media.audioChannels, 0, second, second / 2), 0.01);

    // The result card plays the movie and saves it where the user chose.
    fixture.app->setInstantCompositeURL(movie);
    fixture.app->setPhase(AppPhase::instantResult());
    InstantResultServices services;
    const fs::path saved = root / "saved.mov";
    services.chooseSavePath = [&](const QString&, QWidget*) -> std::optional<fs::path> { return saved; };
    services.audio = &fixture.players;
    InstantResultView card(*fixture.app, std::move(services));
    card.show();
    ASSERT_TRUE(testing::waitUntil([&] { return card.player()->picture().latestPicture() != nullptr; }));
    EXPECT_NEAR(card.aspect(), double(last.width()) / last.height(), 0.01);
    turnEventLoop(300);
    ASSERT_TRUE(test::saveScreenshot(card.grab().toImage(), "instant-result.png"));
    card.save();
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(fs::file_size(saved), fs::file_size(movie));
    EXPECT_EQ(card.saveButton()->text(), "Saved");
    card.close();

    coordinator.discard();
}

TEST(InstantSetupX11, TheSetupScreenShowsThePreviewCanvasAndItsControls) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    testing::ShellFixture fixture;
    BackgroundSettings look;
    look.type = BackgroundSettings::BackgroundType::gradient;
    look.gradientColors = {{0.99, 0.45, 0.2, 1}, {0.55, 0.1, 0.6, 1}};
    fixture.preferences().persistBackground(look);
    fixture.makeApp();
    fixture.app->setPhase(AppPhase::instantSetup());
    InstantSetupServices services;
    services.hasCamera = [] { return true; };
    services.wallpapers = {};
    InstantSetupView view(*fixture.app, std::move(services));
    view.resize(560, 900);
    view.show();
    ASSERT_TRUE(testing::waitUntil([&] { return view.canvas()->isBackgroundReady(); }));
    turnEventLoop(200);
    ASSERT_TRUE(test::saveScreenshot(view.grab().toImage(), "instant-setup.png"));
    EXPECT_EQ(view.canvas()->size(), QSize(464, 261));
}

}  // namespace
}  // namespace zelvo
