// The editor and the export as a person uses them, through the whole program under Xvfb when a
// display is there: a project package opened through the program's open handler, the export
// dialog, a background export followed to its end or cancelled half-way, and the pictures of the
// editor window and of the dialog.
#include "AppTestSupport.h"
#include "FlowTestSupport.h"
#include "Screenshots.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "app/RootView.h"
#include "app/ZelvoApplication.h"
#include "app/FileDialogPanels.h"
#include "documents/ProjectPackage.h"
#include "model/JsonCoder.h"
#include "model/LogoOverlay.h"
#include "editor/canvas/CanvasView.h"
#include "editor/controls/PanelControls.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/ExportControls.h"
#include "editor/shell/ExportView.h"
#include "editor/shell/TopBar.h"
#include "editor/timeline/TimelineView.h"
#include "export/ExportService.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/media/tests/DecodedMedia.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/AppState.h"
#include "state/testing/FakeRecordingCoordinator.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cstdlib>
#include <fstream>

namespace zelvo {
namespace {

using test::waitUntil;

// The longest time the main thread went without turning its event loop, measured by a 1 ms timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
        clock_.start();
        timer_.start();
    }
    qint64 longestMilliseconds() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

class EditorExportFlow : public ::testing::Test, protected testing::ShellParts {
protected:
    std::optional<std::filesystem::path> saveAt;
    std::vector<std::string> effects;
    std::vector<QuitQuestion> asked;
    QuitAnswer answer = QuitAnswer::keepRunning;
    int terminated = 0;
    std::unique_ptr<ZelvoApplication> shell;

    void SetUp() override {
        ExportEffects exportEffects;
        exportEffects.chooseLocation = [this](const ExportSaveRequest&, QWidget*) { return saveAt; };
        exportEffects.playCompletionSound = [this] { effects.push_back("sound"); };
        exportEffects.notify = [this](const DesktopNotification& n) {
            effects.push_back("notify " + n.title.toStdString() + ": " + n.body.toStdString());
        };
        exportEffects.reveal = [this](const std::filesystem::path& f) { effects.push_back("reveal " + f.string()); };
        exportEffects.makeService = [this] {
            return std::make_shared<ExportService>(ExportService::Environment{root / "tmp", root / "logs", false});
        };
        ApplicationSetup setup =
            test::flowSetup(app, probes, folders, std::make_unique<testing::FakeRecordingCoordinator>());
        setup.exportEffects = exportEffects;
        setup.editorParts = test::realEditorParts();
        setup.askBeforeQuit = [this](QuitQuestion question) {
            asked.push_back(question);
            return answer;
        };
        setup.terminate = [this] { ++terminated; };
        shell = std::make_unique<ZelvoApplication>(std::move(setup));
        AppState& state = shell->appState();
        // Signed in and onboarded, as a returning user is.
        state.setIsSessionRestored(true);
        state.setIsAuthenticated(true);
        state.setHasCompletedOnboarding(true);
    }

    // A package with one screen recording of `seconds` at 30 fps whose frames carry their index as colour.
    std::string writePackage(int seconds, int width, int height, const std::string& name = "Demo.orvana") {
        const std::filesystem::path media = root / "media";
        std::filesystem::create_directories(media);
        fixture::MovieSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frameCount = seconds * 30;
        spec.fps = 30;
        fixture::writeMovie(media / "screen.mov", spec);
        ProjectFile file;
        VideoLayer layer;
        layer.name = "Display 1";
        layer.source.type = CapturedSourceType::screen;
        layer.source.fileURL = media / "screen.mov";
        file.layers = {layer};
        file.timeline.duration = seconds;
        Track track;
        track.name = "Screen";
        track.type = Track::TrackType::screenVideo;
        track.sourceURL = layer.source.fileURL;
        Clip clip;
        clip.layerID = layer.id;
        clip.duration = seconds;
        clip.trimOut = seconds;
        track.clips = {clip};
        file.timeline.tracks = {track};
        file.exportResolution = VideoResolution{width, height};
        // A view keyframe of the layer as it is, which the editor applies wherever the playhead goes.
        ViewKeyframe view;
        view.name = "Start";
        view.layerStates[layer.id] = ViewKeyframe::LayerState{layer.position, layer.size, layer.cornerRadius,
                                                              layer.isVisible, layer.opacity, layer.mask};
        file.viewKeyframes = {view};
        const std::string package = (root / name).string();
        ProjectPackageWriter writer(package);
        writer.copyMediaUrl(layer.source.fileURL);
        file.mediaFiles = writer.mediaFiles();
        writer.commit(file);
        return package;
    }

    EditorView* openEditor(const std::string& package) {
        shell->mainWindow().resize(1280, 800);
        shell->mainWindow().show();
        shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(package))});
        EXPECT_TRUE(waitUntil([&] { return shell->appState().phase() == AppPhase::editing(); }));
        EXPECT_EQ(shell->appState().errorMessage(), std::nullopt);
        return qobject_cast<EditorView*>(shell->rootView().currentWidget());
    }

    ExportView* openDialog(EditorView* editor) {
        editor->topBar()->exportButton()->click();
        EXPECT_TRUE(waitUntil([&] { return shell->rootView().exportSheet() != nullptr; }));
        // The editor stays under its sheet.
        EXPECT_EQ(shell->rootView().currentWidget(), editor);
        return qobject_cast<ExportView*>(shell->rootView().exportSheet());
    }
};

TEST_F(EditorExportFlow, OpenedProjectExportsToAnMpeg4MovieInTheBackground) {
    const std::string package = writePackage(2, 320, 180);
    EditorView* editor = openEditor(package);
    ASSERT_NE(editor, nullptr);
    waitUntil([] { return false; }, 400);  // the cross-fade
    ASSERT_TRUE(test::saveScreenshot(shell->mainWindow().grab().toImage(), "editor-window.png"));
    EXPECT_EQ(editor->topBar()->layerName()->text(), "Display 1");

    ExportView* dialog = openDialog(editor);
    ASSERT_NE(dialog, nullptr);
    waitUntil([] { return false; }, 200);
    ASSERT_TRUE(test::saveScreenshot(dialog->grab().toImage(), "export-dialog.png"));
    dialog->formatChip(VideoFormat::mp4)->click();
    QAction* thirty = dialog->frameRateMenu()->menu()->actions().at(1);
    ASSERT_EQ(thirty->text(), "30 FPS");
    thirty->trigger();
    EXPECT_EQ(dialog->resolutionPreview(), "320 \u00d7 180");

    saveAt = root / "out" / "Demo.mp4";
    std::filesystem::create_directories(saveAt->parent_path());
    const StallMeter stalls;
    dialog->primaryButton()->click();
    AppState& state = shell->appState();
    EXPECT_EQ(state.phase(), AppPhase::editing());
    EXPECT_TRUE(state.isBackgroundExporting());
    EXPECT_FALSE(editor->topBar()->progressBar()->isHidden());
    std::vector<double> seen;
    ASSERT_TRUE(waitUntil([&] {
        if (seen.empty() || seen.back() != state.backgroundExportProgress()) seen.push_back(state.backgroundExportProgress());
        return !state.isBackgroundExporting();
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A loaded machine may keep the thread waiting for a few scheduler slices; an export run on
    // the main thread would hold it for the whole movie.
    EXPECT_LT(stalls.longestMilliseconds(), 200);
    RecordProperty("longest_stall_ms", int(stalls.longestMilliseconds()));
    EXPECT_FALSE(editor->topBar()->exportButton()->isHidden());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_EQ(effects, (std::vector<std::string>{"sound", "notify Export Complete: Demo.mp4",
                                                 "reveal " + saveAt->string()}));

    const decoded::Media movie = decoded::decode(*saveAt);
    ASSERT_FALSE(movie.streams.empty());
    EXPECT_EQ(movie.streams[0].codec, "h264");
    EXPECT_EQ(movie.streams[0].width, 320);
    EXPECT_EQ(movie.streams[0].height, 180);
    EXPECT_EQ(movie.pictures.size(), 60u);
    // The screen fills the middle of the picture with its frame of the same time.
    const decoded::Media source = decoded::decode(root / "media" / "screen.mov");
    ASSERT_EQ(source.pictures.size(), 60u);
    const auto middle = [](const PixelBuffer& pixels) { return pixels.row(pixels.height() / 2) + (pixels.width() / 2) * 4; };
    // Later frames blend into the layer's exit animation, which the default look plays at the end.
    for (std::size_t k : {std::size_t(5), std::size_t(15)}) {
        const std::uint8_t* written = middle(*movie.pictures.at(k).pixels);
        const std::uint8_t* recorded = middle(*source.pictures.at(k).pixels);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(int(written[channel]), int(recorded[channel]), 12) << "frame " << k << " channel " << channel;
    }
}

TEST_F(EditorExportFlow, AProjectOpenedOrSavedAndNotChangedSinceIsNotAskedAbout) {
    const std::string first = writePackage(2, 320, 180, "First.orvana");
    const std::string second = writePackage(2, 320, 180, "Second.orvana");
    AppState& state = shell->appState();
    // Opened as a person opens it, and left to settle: the editor's views, players and workers
    // start without changing the project.
    const auto openAndSettle = [&](const std::string& package) {
        shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(package))});
        EXPECT_TRUE(waitUntil([&] { return state.currentProjectURL() == package; })) << package;
        waitUntil([] { return false; }, 1500);
        EXPECT_EQ(state.errorMessage(), std::nullopt);
    };
    ASSERT_NE(openEditor(first), nullptr);
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(shell->hasUnsavedChanges());
    // Moving the playhead over the view keyframes moves the layers with them: no edit either.
    state.editorState().setPlayhead(1.0);
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(shell->hasUnsavedChanges());
    openAndSettle(second);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(shell->hasUnsavedChanges());

    // Changed, then left with "Don't Save": asked once, and not again for the next one.
    BackgroundSettings background = state.editorState().background();
    background.contentCornerRadius += 4;
    state.editorState().setBackground(background);
    EXPECT_TRUE(shell->hasUnsavedChanges());
    answer = QuitAnswer::quit;
    openAndSettle(first);
    EXPECT_EQ(asked, std::vector<QuitQuestion>{QuitQuestion::unsavedChanges});
    EXPECT_FALSE(shell->hasUnsavedChanges());
    openAndSettle(second);
    EXPECT_EQ(asked.size(), 1u);

    // Changed and saved: nothing to ask at the next open or at quitting.
    state.editorState().setBackground(background);
    EXPECT_TRUE(shell->hasUnsavedChanges());
    state.saveProject();
    ASSERT_TRUE(waitUntil([&] { return !state.saveProgress() && !shell->hasUnsavedChanges(); }));
    openAndSettle(first);
    EXPECT_EQ(asked.size(), 1u);
    shell->requestQuit();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(terminated, 1);
}

TEST_F(EditorExportFlow, AProjectOpenedFromTheMenuWithALogoInThePreferencesIsNotAnEditAndClosesWithoutAWarning) {
    // A logo chosen earlier stays in the preferences; the project on disk has none, so the opened
    // one shows it as a new editor would.
    LogoOverlay logo;
    logo.imageData = Data{0x89, 'P', 'N', 'G'};
    app.defaults.setRecord("brand.logoOverlay", toJson(logo));
    const std::string package = writePackage(2, 320, 180, "take1.orvana");
    AppState& state = shell->appState();
    shell->mainWindow().show();
    shell->runCommand(AppCommand::openProject);
    ASSERT_TRUE(waitUntil([&] { return shell->filePanels().openDialog() != nullptr; }));
    QFileDialog* panel = shell->filePanels().openDialog();
    panel->selectFile(QString::fromStdString(package));
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitUntil([&] { return state.currentProjectURL() == package; }));
    waitUntil([] { return false; }, 1500);  // the editor's views, players and workers start
    EXPECT_EQ(state.errorMessage(), std::nullopt);
    EXPECT_FALSE(shell->hasUnsavedChanges());
    EXPECT_FALSE(shell->mainWindow().isWindowModified());
    EXPECT_TRUE(asked.empty());

    // Closing the project straight away loses nothing: no warning.
    auto* editor = qobject_cast<EditorView*>(shell->rootView().currentWidget());
    ASSERT_NE(editor, nullptr);
    editor->topBar()->newRecordingButton()->click();
    EXPECT_TRUE(waitUntil([&] { return state.phase() == AppPhase::setup(); }, 3000));
}

TEST_F(EditorExportFlow, CancellingHalfWayLeavesTheExistingFileAsItWas) {
    const std::string package = writePackage(6, 640, 360);
    EditorView* editor = openEditor(package);
    ASSERT_NE(editor, nullptr);
    ExportView* dialog = openDialog(editor);
    ASSERT_NE(dialog, nullptr);
    dialog->heightChip(1080)->click();  // a larger picture: long enough to stop half-way
    saveAt = root / "Existing.mp4";
    { std::ofstream(*saveAt, std::ios::binary) << "the movie the user had"; }
    dialog->primaryButton()->click();
    AppState& state = shell->appState();
    const std::shared_ptr<ExportService> service = state.backgroundExportService();
    ASSERT_TRUE(service);
    ASSERT_TRUE(waitUntil([&] { return state.backgroundExportProgress() >= 0.45 || !state.isBackgroundExporting(); }));
    ASSERT_TRUE(state.isBackgroundExporting()) << "the export ended before it could be cancelled";
    editor->topBar()->progressBar()->cancelButton()->click();
    EXPECT_FALSE(state.isBackgroundExporting());
    EXPECT_FALSE(editor->topBar()->exportButton()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !service->isExporting() && state.backgroundExportService() == nullptr; }));
    std::ifstream in(*saveAt, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the movie the user had");
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(state.errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace zelvo
