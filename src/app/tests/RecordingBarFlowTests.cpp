// The control bar and the in-recording bar through the whole program, on the test display and sound
// server with the desktop coordinator: a display, the synthetic camera and an input over a private
// output's monitor chosen from the bar, a take paused for a second and stopped into the editor, the
// project saved, and a second take thrown away from the in-recording bar.
#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "Screenshots.h"
#include "app/DesktopRecording.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "app/RootView.h"
#include "app/ZelvoApplication.h"
#include "capture/AudioService.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/TopBar.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/capture/tests/PulseTestAudio.h"
#include "platform/core/Error.h"
#include "platform/input/PointerSampler.h"
#include "platform/media/Asset.h"
#include "platform/media/VideoTrackDecoder.h"
#include "platform/media/tests/DecodedMedia.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/DisplaySelectionView.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/RecordingBarView.h"
#include "recording_ui/RecordingModeToggle.h"
#include "recording_ui/SourceWidgets.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <fstream>
#include <map>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

constexpr double kFrame = 1.0 / 30;

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
        if (action->menu())
            if (QAction* inner = actionNamed(*action->menu(), text)) return inner;
    }
    return nullptr;
}

// The folders of the takes under `root`.
std::vector<fs::path> takeFolders(const fs::path& root) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error))
        if (entry.is_directory()) found.push_back(entry.path());
    return found;
}

// The one file of `folder` whose name starts with `prefix`.
std::optional<fs::path> fileStarting(const fs::path& folder, const std::string& prefix) {
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with(prefix)) continue;
        if (found) return std::nullopt;
        found = entry.path();
    }
    return found;
}

// Every file under `folder` with its bytes, to tell whether anything changed.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

struct VideoSpan {
    double duration = 0;  // from the first picture's stamp to the end of the last
    double frame = 0;     // one picture's length at the track's own rate
    int pictures = 0;
    int width = 0;
    int height = 0;
};

// Decodes every picture of the movie's video track (without converting them) and converts the last.
VideoSpan decodeVideo(const fs::path& movie) {
    const AssetRef asset = Asset::open(movie);
    const std::vector<AssetTrack> tracks = asset->tracks(MediaType::Video);
    if (tracks.size() != 1) throw std::runtime_error("not one video track in " + movie.string());
    VideoTrackDecoder decoder(*asset, tracks.front().trackID);
    VideoSpan span;
    MediaTime first = decoder.moveTo(MediaTime::zero());
    MediaTime last = first;
    span.pictures = 1;
    for (MediaTime next = decoder.nextFrameTime(); next.isValid(); next = decoder.nextFrameTime()) {
        last = decoder.moveTo(next);
        ++span.pictures;
    }
    const PixelBufferRef picture = decoder.currentFrame(0, 0);
    span.width = picture ? picture->width() : 0;
    span.height = picture ? picture->height() : 0;
    span.frame = tracks.front().nominalFrameRate > 0 ? 1 / tracks.front().nominalFrameRate : kFrame;
    span.duration = last.seconds() - first.seconds() + span.frame;
    return span;
}

class RecordingBarFlow : public ::testing::Test {
protected:
    testing::AppTestServices app;
    PermissionProbes probes{makeScreenCaptureX11(), makeVideoCaptureSynthetic(), makeAudioCapturePulse()};
    fs::path root = app.dir.path().toStdString();
    fs::path sessions = root / "sessions";
    PrivateFolders folders{PrivateFolderRoots{(root / "tmp").string(), (root / "support").string(),
                                              (root / "logs").string()}};
    // A monitor is never offered as a microphone: the voice is an input over a private output's monitor.
    test::LoadedModule room{"module-null-sink sink_name=zelvo_flow_room rate=48000 channels=2"};
    test::LoadedModule voice{"module-remap-source source_name=zelvo_flow_voice master=zelvo_flow_room.monitor "
                             "source_properties=device.description=Room-Voice"};
    DesktopRecordingCoordinator* coordinator = nullptr;
    std::unique_ptr<ZelvoApplication> shell;

    void SetUp() override {
        if (!std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the test display and sound server";
        ASSERT_TRUE(room.isLoaded() && voice.isLoaded());
        // The desktop coordinator as the program makes it, over the synthetic devices and this
        // test's folders and store.
        DesktopRecordingCoordinatorOptions options;
        options.screen = makeScreenCaptureX11();
        options.systemAudio = makeAudioCapturePulse();
        options.microphones = makeAudioCapturePulse();
        options.cameras = makeVideoCaptureSynthetic();
        options.devices = makeVideoCaptureSynthetic();
        try {
            options.pointer = makePointerSamplerX11();
        } catch (const Error&) {
            // As in the program: a take without a cursor track still records.
        }
        options.defaults = &app.defaults;
        options.sessionRoot = sessions;
        options.diagnostics = false;
        options.audioServiceOptions.diagnosticsFolder = root;
        auto owned = std::make_unique<DesktopRecordingCoordinator>(std::move(options));
        coordinator = owned.get();
        ApplicationSetup setup = test::flowSetup(app, probes, folders, std::move(owned));
        setup.editorParts = test::realEditorParts();
        attachDesktopRecording(setup, *coordinator);
        shell = std::make_unique<ZelvoApplication>(std::move(setup));
        AppState& state = shell->appState();
        state.setIsSessionRestored(true);
        state.setIsAuthenticated(true);
        state.setHasCompletedOnboarding(true);
        state.setHasScreenRecordingPermission(true);
        shell->mainWindow().show();
    }

    void TearDown() override {
        if (!shell) return;
        coordinator->discard();
        waitUntil([&] { return false; }, 300);
        shell.reset();
    }

    template <typename View>
    View* current() {
        View* view = nullptr;
        waitUntil([&] { return (view = qobject_cast<View*>(shell->rootView().currentWidget())) != nullptr; }, 20000);
        return view;
    }

    // The window as the user sees it: the event loop turned for a while, with the deletions it defers
    // done (waiting from outside a running loop leaves them).
    void look(const char* picture) {
        waitUntil([] { return false; }, 300);
        // The screens and cards replaced meanwhile are off the screen before they are deleted.
        RootView& root = shell->rootView();
        const QWidget* toast = root.toast();
        for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || child == root.currentWidget() || child == toast) continue;
            EXPECT_FALSE(child->isVisible()) << child->metaObject()->className();
        }
        for (auto* displays : root.findChildren<DisplaySelectionView*>()) {
            if (!displays->isVisible()) continue;
            int shown = 0;
            for (auto* card : displays->findChildren<DisplayCard*>()) shown += card->isVisible() ? 1 : 0;
            EXPECT_EQ(shown, int(displays->cards().size()));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitUntil([] { return false; }, 50);
        EXPECT_TRUE(test::saveScreenshot(shell->mainWindow().grab().toImage(), picture));
    }

    // Chooses a display, the synthetic camera, the voice input, no countdown and the editor's mode.
    FloatingBarView* prepareBar() {
        auto* bar = current<FloatingBarView>();
        if (!bar) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return bar->isPrepared(); }, 20000));
        if (bar->selectedTab() != SourceTab::display)
            QTest::mouseClick(bar->tabButton(SourceTab::display), Qt::LeftButton);
        auto* displays = qobject_cast<DisplaySelectionView*>(bar->panel());
        EXPECT_NE(displays, nullptr);
        if (!displays) return nullptr;
        EXPECT_TRUE(waitUntil([&] { return displays->isLoaded(); }, 20000));
        EXPECT_FALSE(displays->cards().empty());
        if (displays->cards().empty()) return nullptr;
        EXPECT_TRUE(displays->cards().front()->isSelected());
        bar->rebuildMenus();
        QAction* synthetic = actionNamed(*bar->cameraMenu(), "Zelvo Test Camera");
        QAction* voiceInput = actionNamed(*bar->microphoneMenu(), "Room-Voice");
        QAction* noCountdown = actionNamed(*bar->settingsMenu(), "No countdown");
        EXPECT_TRUE(synthetic && voiceInput && noCountdown);
        if (!synthetic || !voiceInput || !noCountdown) return nullptr;
        synthetic->trigger();
        voiceInput->trigger();
        noCountdown->trigger();
        QTest::mouseClick(bar->modeToggle()->segment(RecordingMode::editLater), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] {
            return coordinator->cameraService().isRunning() && coordinator->audioService().isLevelMonitoring();
        }, 20000));
        EXPECT_EQ(coordinator->sourceMode(), ScreenSourceKind::fullDisplay);
        EXPECT_EQ(coordinator->recordingMode(), RecordingMode::editLater);
        return bar;
    }

    // Starts a take from the bar and waits for the in-recording bar and `seconds` of recorded time.
    RecordingBarView* recordFor(FloatingBarView& bar, double seconds) {
        QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
        auto* recording = current<RecordingBarView>();
        EXPECT_NE(recording, nullptr);
        EXPECT_TRUE(waitUntil([&] { return coordinator->elapsedTime() >= seconds; }, 30000))
            << "recorded " << coordinator->elapsedTime() << " s";
        return recording;
    }

    void saveProjectAt(const fs::path& package) {
        shell->runCommand(AppCommand::saveProject);
        ASSERT_TRUE(waitUntil([&] { return shell->filePanels().openDialog() != nullptr; }, 20000));
        QFileDialog& panel = *shell->filePanels().openDialog();
        panel.setDirectory(QString::fromStdString(package.parent_path().string()));
        auto* name = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(package.filename().string()));
        static_cast<QDialog&>(panel).done(QDialog::Accepted);
        AppState& state = shell->appState();
        ASSERT_TRUE(waitUntil([&] { return state.currentProjectURL() && !state.saveProgress(); }, 60000));
        EXPECT_EQ(state.errorMessage(), std::nullopt);
    }
};

TEST_F(RecordingBarFlow, ATakeWithAPauseOpensInTheEditorAndADiscardedTakeLeavesNoFolder) {
    AppState& state = shell->appState();
    FloatingBarView* bar = prepareBar();
    ASSERT_NE(bar, nullptr);
    // The bar as the program shows it, with the real display's snapshot and the camera running.
    ASSERT_TRUE(waitUntil([&] {
        auto* displays = qobject_cast<DisplaySelectionView*>(bar->panel());
        return displays && displays->cards().front()->hasSnapshot();
    }, 20000));
    look("recording-flow-setup.png");
    // The bar where the user dragged it, low on the right: the editor must not open from there.
    shell->mainWindow().move(995, 400);

    // First take: 3 s, a pause of a second, 1 s more.
    QElapsedTimer span;
    span.start();
    RecordingBarView* recording = recordFor(*bar, 3.0);
    ASSERT_NE(recording, nullptr);
    look("recording-flow-recording.png");
    QTest::mouseClick(recording->pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(recording->dot()->isPaused());
    const double atPause = coordinator->elapsedTime();
    QElapsedTimer paused;
    paused.start();
    // The capture runs in real time: the pause is a second of it.
    waitUntil([&] { return paused.elapsed() >= 1000; });
    EXPECT_NEAR(coordinator->elapsedTime(), atPause, 0.11);
    QTest::mouseClick(recording->pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(recording->dot()->isPaused());
    ASSERT_TRUE(waitUntil([&] { return coordinator->elapsedTime() >= atPause + 1.0; }, 30000));
    QTest::mouseClick(recording->stopButton(), Qt::LeftButton);
    auto* editor = current<EditorView>();
    const double wall = span.elapsed() / 1000.0;
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(state.phase().kind, AppPhase::Kind::editing);
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    // The editor opens wholly on the bar's screen, centred, with its top bar's right end in reach.
    {
        QWidget& window = shell->mainWindow();
        const QRect area = window.screen()->availableGeometry();
        EXPECT_TRUE(waitUntil([&] { return area.contains(window.frameGeometry()); }, 2000))
            << "window at " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        EXPECT_GE(window.width(), EditorView::kMinimumSize.width());
        EXPECT_NEAR(window.frameGeometry().center().x(), area.center().x(), 1);
        EXPECT_TRUE(area.contains(editor->mapToGlobal(QPoint(editor->width() - 1, 0))));
    }

    // The editor holds the take: the display and the camera.
    const EditorState& take = state.editorState();
    ASSERT_EQ(take.layers().size(), 2u);
    // The recorded length as the take measured it: on a busy machine the clicks come late, so only
    // its lower bounds are sure.
    const double duration = take.timeline().duration();
    EXPECT_GE(duration, 4.0);
    EXPECT_GE(duration, atPause + 1.0);
    // The paused second is not in the take.
    EXPECT_LT(duration, wall - 0.9) << "wall " << wall;

    const std::vector<fs::path> firstTake = takeFolders(sessions);
    ASSERT_EQ(firstTake.size(), 1u);
    const std::optional<fs::path> screenFile = fileStarting(firstTake.front(), "screen_");
    const std::optional<fs::path> cameraFile = fileStarting(firstTake.front(), "camera_");
    const std::optional<fs::path> micFile = fileStarting(firstTake.front(), "audio_");
    ASSERT_TRUE(screenFile && cameraFile && micFile);
    // The editor's clips end with the take, each starting where its file starts on the take.
    for (const Track& track : take.timeline().tracks())
        for (const Clip& clip : track.clips) {
            EXPECT_NEAR(clip.endTime(), duration, kFrame) << track.name;
            EXPECT_LT(clip.startTime, kFrame) << track.name;
        }
    // Each file holds the recorded time, the paused second left out, and ends where the take
    // ended: within one of its frames (the screen's 1/60 s, the camera's own) or 1/30 s of sound
    // and the 1,024 samples the sound encoder may pad its last frame with.
    // The take's length is the one the recording measured, so a busy machine does not move it.
    const VideoSpan screenMovie = decodeVideo(*screenFile);
    const VideoSpan cameraMovie = decodeVideo(*cameraFile);
    EXPECT_EQ(screenMovie.width, 1920);
    EXPECT_EQ(screenMovie.height, 1080);
    EXPECT_GT(cameraMovie.width, 0);
    const decoded::Media mic = decoded::decode(*micFile);
    ASSERT_GT(mic.audioChannels, 0);
    ASSERT_GT(mic.audioSampleRate, 0);
    struct Span {
        const char* file;
        double seconds;
        double within;
    };
    const Span spans[] = {
        {"screen", screenMovie.duration, screenMovie.frame},
        {"camera", cameraMovie.duration, cameraMovie.frame},
        {"microphone", double(mic.audio.size() / mic.audioChannels) / mic.audioSampleRate,
         kFrame + 1024.0 / mic.audioSampleRate},
    };
    for (const Span& s : spans) {
        EXPECT_NEAR(s.seconds, duration, s.within) << s.file;
        RecordProperty(std::string(s.file) + "_seconds", std::to_string(s.seconds));
    }
    RecordProperty("take_seconds", std::to_string(duration));

    // Saved, the project keeps its own copy of the take.
    const fs::path package = root / "First Take.orvana";
    saveProjectAt(package);
    ASSERT_TRUE(fs::is_directory(package));
    const std::map<std::string, std::string> saved = contents(package);
    ASSERT_FALSE(saved.empty());

    // A new recording from the editor, thrown away from the in-recording bar. The project was just
    // saved: it closes without a warning that something would be lost.
    const QPointer<EditorView> closing(editor);
    QTest::mouseClick(editor->topBar()->newRecordingButton(), Qt::LeftButton);
    if (closing) {
        EXPECT_EQ(closing->findChild<QMessageBox*>(), nullptr);
    }
    bar = prepareBar();
    ASSERT_NE(bar, nullptr);
    recording = recordFor(*bar, 1.0);
    ASSERT_NE(recording, nullptr);
    const std::vector<fs::path> secondTake = takeFolders(sessions);
    ASSERT_EQ(secondTake.size(), 1u);
    EXPECT_NE(secondTake.front(), firstTake.front());
    QTest::mouseClick(recording->discardButton(), Qt::LeftButton);
    ASSERT_NE(current<FloatingBarView>(), nullptr);
    EXPECT_EQ(state.phase().kind, AppPhase::Kind::setup);
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(secondTake.front()); }, 30000));
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_EQ(contents(package), saved);
}

}  // namespace
}  // namespace zelvo
