// The recording's on-screen panels as the program wires them: the window picker's and the area
// selector's answers become the recording's source, and strokes drawn during a take, with a pause
// in the middle, end up on the editor's drawing track in the take's own time.
#include "AppTestSupport.h"
#include "app/DesktopRecording.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "app/RootView.h"
#include "app/ZelvoApplication.h"
#include "overlays/RecordingOverlaySet.h"
#include "platform/capture/testing/FakeCapture.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/RecordingBarView.h"
#include "recording_ui/RecordingModeToggle.h"
#include "recording_ui/SourceWidgets.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

class ListedStack final : public overlays::WindowStack {
public:
    std::vector<overlays::StackedWindow> windows;
    const std::vector<overlays::StackedWindow>& frontToBack() const override { return windows; }
};

CaptureWindow window(std::uint32_t id, std::string app, Rect frame) {
    CaptureWindow w;
    w.windowID = id;
    w.title = app + " document";
    w.owningApplication = CaptureApplication{app, "org.example." + app, 1000 + id};
    w.frame = frame;
    w.isOnScreen = true;
    return w;
}

class RecordingOverlayFlow : public ::testing::Test, protected testing::ShellParts {
protected:
    std::shared_ptr<test::FakeVideoCapture> devices = std::make_shared<test::FakeVideoCapture>();
    QRect desktop = QGuiApplication::primaryScreen()->geometry();
    Rect editorFrame{double(desktop.x() + 40), double(desktop.y() + 60), 300, 200};
    std::unique_ptr<overlays::RecordingOverlaySet> panels;
    DesktopRecordingCoordinator* coordinator = nullptr;
    std::unique_ptr<ZelvoApplication> shell;

    void SetUp() override {
        CaptureDisplay display;
        display.displayID = 1;
        display.name = "DP-1";
        display.frame = Rect(desktop.x(), desktop.y(), desktop.width(), desktop.height());
        display.pixelWidth = desktop.width();
        display.pixelHeight = desktop.height();
        display.isPrimary = true;
        screen->content.displays = {display};
        screen->content.windows = {window(11, "Editor", editorFrame)};

        overlays::RecordingOverlayOptions overlayOptions;
        overlayOptions.drawing.clock = &app.clock;
        overlayOptions.drawing.timers = &app.timers;
        overlayOptions.windowStack = [this] {
            auto stack = std::make_unique<ListedStack>();
            stack->windows = {{11, editorFrame}};
            return stack;
        };
        panels = std::make_unique<overlays::RecordingOverlaySet>(app.defaults, std::move(overlayOptions));

        DesktopRecordingCoordinatorOptions options;
        options.screen = screen;
        options.microphones = microphone;
        options.cameras = camera;
        options.devices = devices;
        options.audioServiceOptions.delay = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        options.keyTap = [](std::shared_ptr<SerialQueue>, InputTapCallbacks) -> std::unique_ptr<InputTap> {
            return nullptr;
        };
        options.clock = &app.clock;
        options.timers = &app.timers;
        options.defaults = &app.defaults;
        options.sessionRoot = app.dir.filePath("sessions").toStdString();
        attachRecordingOverlays(options, *panels);
        auto owned = std::make_unique<DesktopRecordingCoordinator>(std::move(options));
        coordinator = owned.get();
        ApplicationSetup setup{
            .defaults = app.defaults,
            .accounts = app.services,
            .probes = probes,
            .privacy = PrivacySettings("GNOME", [](const SettingsCommand&) { return true; }),
            .timers = app.timers,
            .recordingCoordinator = std::move(owned),
            .askBeforeQuit = [](QuitQuestion) { return QuitAnswer::quit; },
            .terminate = [] {},
            .trayAvailable = false,
            .makeAudioEngine = []() -> std::unique_ptr<AudioPlayerFactory> { return nullptr; },
            .ownApplication = OwnApplication{"zelvo", 4242},
            .clock = &app.clock,
            .folders = &folders,
        };
        attachOverlayHooks(setup, *coordinator, *panels);
        shell = std::make_unique<ZelvoApplication>(std::move(setup));
        AppState& state = shell->appState();
        state.setIsSessionRestored(true);
        state.setIsAuthenticated(true);
        state.setHasCompletedOnboarding(true);
        shell->start();
        coordinator->setRecordingMode(RecordingMode::editLater);
        coordinator->setCountdownSeconds(0);
    }

    void TearDown() override {
        if (shell->appState().phase().kind == AppPhase::Kind::recording) shell->appState().discardAndReset();
        turnUntil([&] { return !coordinator->isBusy(); });
        shell.reset();
        panels->hideAll();
    }

    // Turns the event loop, moving the manual timers on a little at a time, until `done` holds.
    bool turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < limit.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            app.timers.advance(10ms);
        }
        return done();
    }

    template <typename View>
    View* current() {
        View* view = nullptr;
        turnUntil([&] { return (view = qobject_cast<View*>(shell->rootView().currentWidget())) != nullptr; });
        return view;
    }

    QPoint onPanel(QWidget* panel, Point global) const {
        return panel->mapFromGlobal(QPoint(int(global.x), int(global.y)));
    }
};

// The bar's window after onboarding, after a mode switch and after a maximized editor is closed:
// the bar's own size (never capped to a part of a small screen), never maximized, whole on its
// screen.
TEST_F(RecordingOverlayFlow, TheBarsWindowHasTheBarsSizeIsNeverMaximizedAndStaysOnItsScreen) {
    AppState& state = shell->appState();
    MainWindow& window = shell->mainWindow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto settle = [&] {
        turnUntil([] { return false; }, 600ms);
    };
    const auto expectBarWindow = [&](const char* step) {
        SCOPED_TRACE(step);
        settle();
        auto* bar = qobject_cast<FloatingBarView*>(shell->rootView().currentWidget());
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(window.isMaximized());
        EXPECT_FALSE(window.isFullScreen());
        EXPECT_EQ(window.size(), window.sizeHint());
        EXPECT_GE(window.width(), bar->sizeHint().width());
        EXPECT_EQ(window.height(), bar->height());
        // Whole on the screen, or from its left or top edge where the screen is smaller.
        const QRect frame = window.frameGeometry();
        const auto onScreen = [](int start, int length, int areaStart, int areaLength) {
            return length > areaLength ? start == areaStart
                                       : start >= areaStart && start + length <= areaStart + areaLength;
        };
        EXPECT_TRUE(onScreen(frame.x(), frame.width(), area.x(), area.width())) << frame.x() << " " << frame.width();
        EXPECT_TRUE(onScreen(frame.y(), frame.height(), area.y(), area.height())) << frame.y() << " " << frame.height();
    };

    state.setHasCompletedOnboarding(false);
    window.move(area.right() - 200, area.bottom() - 200);
    window.show();
    settle();
    state.setHasCompletedOnboarding(true);
    expectBarWindow("after onboarding");
    FloatingBarView* bar = current<FloatingBarView>();
    ASSERT_NE(bar, nullptr);
    for (RecordingMode mode : {RecordingMode::instant, RecordingMode::editLater}) {
        QTest::mouseClick(bar->modeToggle()->segment(mode), Qt::LeftButton);
        EXPECT_EQ(coordinator->recordingMode(), mode);
        expectBarWindow(mode == RecordingMode::instant ? "after choosing Instant" : "after choosing Edit");
    }

    // New Recording from a maximized editor, then Close Project.
    state.setPhase(AppPhase::editing());
    settle();
    window.showMaximized();
    settle();
    state.setPhase(AppPhase::setup());
    expectBarWindow("after the maximized editor");
}

TEST_F(RecordingOverlayFlow, ThePickedWindowAndTheSelectedAreaBecomeTheRecordingsSource) {
    FloatingBarView* bar = current<FloatingBarView>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->tabButton(SourceTab::window)->isEnabled());
    ASSERT_TRUE(bar->tabButton(SourceTab::area)->isEnabled());

    QTest::mouseClick(bar->tabButton(SourceTab::window), Qt::LeftButton);
    ASSERT_TRUE(turnUntil([] { return overlays::WindowPickerOverlay::active() != nullptr; }));
    overlays::WindowPickerOverlay* picker = overlays::WindowPickerOverlay::active();
    ASSERT_NE(picker->info(11), nullptr);
    QWidget* panel = picker->panels().at(0);
    const Point inside{editorFrame.x() + 20, editorFrame.y() + 20};
    QTest::mouseMove(panel, onPanel(panel, inside));
    QTest::mouseClick(panel, Qt::LeftButton, {}, onPanel(panel, inside));
    ASSERT_TRUE(turnUntil([&] { return coordinator->sourceMode() == ScreenSourceKind::window; }));
    EXPECT_EQ(std::get<ScreenSourceMode::Window>(coordinator->screenSourceMode().value).window.windowID, 11u);
    EXPECT_EQ(shell->appState().phase().kind, AppPhase::Kind::setup);  // a click picks; only the card starts

    QTest::mouseClick(bar->tabButton(SourceTab::area), Qt::LeftButton);
    ASSERT_TRUE(turnUntil([] { return overlays::RegionSelectorOverlay::active() != nullptr; }));
    overlays::RegionSelectorCanvas* canvas = overlays::RegionSelectorOverlay::active()->canvases().at(0);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(canvas, QPoint(300, 230));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(300, 230));
    ASSERT_TRUE(canvas->confirmedRect());
    canvas->chooseCountdown(5);
    canvas->record();
    // The take counts down as the toolbar said, not as the bar's setting (none) says.
    ASSERT_TRUE(turnUntil([&] { return shell->appState().phase().isCountdown(); }));
    EXPECT_EQ(shell->appState().phase(), AppPhase::countdown(5));
    ASSERT_TRUE(turnUntil([&] { return shell->appState().phase().kind == AppPhase::Kind::recording; }));
    ASSERT_EQ(coordinator->sourceMode(), ScreenSourceKind::customRegion);
    const Rect region = std::get<ScreenSourceMode::CustomRegion>(coordinator->screenSourceMode().value).rect;
    EXPECT_EQ(region, Rect(desktop.x() + 100, desktop.y() + 80, 200, 150));
    // It was that take's: the next one has the bar's again.
    EXPECT_EQ(coordinator->countdownSeconds(), 0);
    EXPECT_EQ(coordinator->settings().countdownSeconds, 0);
}

TEST_F(RecordingOverlayFlow, StrokesDrawnDuringATakeReachItsDrawingTrackWithoutThePause) {
    FloatingBarView* bar = current<FloatingBarView>();
    ASSERT_NE(bar, nullptr);
    coordinator->setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::FullDisplay{}});
    bool started = false;
    const QMetaObject::Connection settled = QObject::connect(
        coordinator, &DesktopRecordingCoordinator::activitySettled, [&] { started = true; });
    shell->appState().startRecording();
    ASSERT_TRUE(turnUntil([&] { return started; }));
    QObject::disconnect(settled);
    RecordingBarView* recordingBar = current<RecordingBarView>();
    ASSERT_NE(recordingBar, nullptr);
    ASSERT_TRUE(recordingBar->drawButton()->isEnabled());
    app.timers.advance(2s);
    const double before = coordinator->elapsedTime();

    overlays::DrawingOverlay& drawing = panels->drawing();
    QTest::mouseClick(recordingBar->drawButton(), Qt::LeftButton);
    ASSERT_TRUE(drawing.isActive());
    // A full-display take draws on the display it records.
    ASSERT_EQ(drawing.panels().size(), 1u);
    EXPECT_EQ(drawing.panels()[0]->geometry(), desktop);
    EXPECT_EQ(drawing.overlayFrame(), Rect(desktop.x(), desktop.y(), desktop.width(), desktop.height()));
    QWidget* canvas = drawing.panels().at(0);
    const auto stroke = [&](QPoint from) {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        app.clock.advance(200ms);
        QTest::mouseMove(canvas, from + QPoint(40, 10));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(40, 10));
    };
    stroke({50, 50});
    // Ten seconds of pause between the two strokes.
    QTest::mouseClick(recordingBar->pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(coordinator->isPaused());
    EXPECT_TRUE(drawing.isPaused());
    app.timers.advance(10s);
    QTest::mouseClick(recordingBar->pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(drawing.isPaused());
    app.timers.advance(1s);
    stroke({120, 90});
    app.timers.advance(100ms);  // the shown time moves on at the next tick
    const double recorded = coordinator->elapsedTime();
    panels->cameraBubble().show(coordinator->cameraService());

    QTest::mouseClick(recordingBar->stopButton(), Qt::LeftButton);
    for (const auto& stream : screen->streams)
        if (!stream->isStopped())
            stream->deliver(ScreenFrame{PixelBuffer::create(64, 36), MediaTime::fromSeconds(app.clock.nowSeconds(), 90000),
                                        FrameStatus::Complete});
    ASSERT_TRUE(turnUntil([&] { return shell->appState().phase().kind == AppPhase::Kind::editing; }));
    EXPECT_FALSE(drawing.isActive());
    // Nothing of the take stays over the editor.
    QWidget* bubble = panels->cameraBubble().panel();
    EXPECT_TRUE(bubble == nullptr || !bubble->isVisible());
    const Timeline& timeline = shell->appState().editorState().timeline();
    ASSERT_EQ(timeline.drawingStrokes().size(), 2u);
    const auto drawingTrack = std::find_if(timeline.tracks().begin(), timeline.tracks().end(),
                                           [](const Track& t) { return t.name == "Drawing"; });
    EXPECT_NE(drawingTrack, timeline.tracks().end());
    // The second stroke starts in the take's time: after the first, but not ten seconds later.
    const DrawingStroke& first = timeline.drawingStrokes()[0];
    const DrawingStroke& second = timeline.drawingStrokes()[1];
    EXPECT_NEAR(first.startTime, before, 0.15);
    EXPECT_NEAR(second.startTime, first.lastPointTime() + 1, 0.15);
    EXPECT_LE(second.lastPointTime(), recorded + 0.05);
}

}  // namespace
}  // namespace zelvo
