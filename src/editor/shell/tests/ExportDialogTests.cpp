#include "ShellTestSupport.h"

#include "editor/controls/PanelControls.h"
#include "editor/shell/BackgroundExport.h"
#include "editor/shell/ExportView.h"
#include "editor/shell/TopBar.h"
#include "export/ExportService.h"
#include "export/SizeEstimate.h"
#include "export/tests/GeneratedRecordings.h"
#include "state/EditorExport.h"
#include "platform/media/tests/FixtureMedia.h"

#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace zelvo {
namespace {

using testing::layer;

class ExportDialogTest : public ::testing::Test, public testing::ShellFixture {
protected:
    std::vector<std::string> effects;  // what the export did outside, in order
    std::vector<ExportSaveRequest> panels;
    std::optional<std::filesystem::path> answer;
    std::unique_ptr<BackgroundExport> exports;

    ExportDialogTest() {
        ExportEffects e;
        e.chooseLocation = [this](const ExportSaveRequest& request, QWidget*) {
            panels.push_back(request);
            return answer;
        };
        e.playCompletionSound = [this] { effects.push_back("sound"); };
        e.notify = [this](const DesktopNotification& n) {
            effects.push_back("notify " + n.title.toStdString() + ": " + n.body.toStdString());
        };
        e.reveal = [this](const std::filesystem::path& file) { effects.push_back("reveal " + file.string()); };
        e.copyToClipboard = [this](const std::filesystem::path& file) { effects.push_back("copy " + file.string()); };
        e.makeService = [this] {
            return std::make_shared<ExportService>(
                ExportService::Environment{resources / "tmp", resources / "logs", false});
        };
        e.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(17, 5)); };
        exports = std::make_unique<BackgroundExport>(*app, std::move(e), timers);
        app->setPhase(AppPhase::exporting());
    }

    void setDuration(double seconds) { editor().timeline().setDuration(seconds); }

    // A visible screen layer over a small real movie.
    std::filesystem::path addScreenMovie(int frames = 30) {
        const std::filesystem::path movie = resources / "screen.mov";
        fixture::MovieSpec spec;
        spec.width = 64;
        spec.height = 36;
        spec.frameCount = frames;
        fixture::writeMovie(movie, spec);
        VideoLayer screen = layer("Display 1", CapturedSourceType::screen);
        screen.source.fileURL = movie;
        editor().setLayers({screen});
        ExportSettings settings = app->exportSettings();
        settings.resolution = {64, 36};
        app->setExportSettings(settings);
        return movie;
    }
};

TEST_F(ExportDialogTest, CancelChangesNothingAndReopeningStartsFromTheSettings) {
    setDuration(10);
    ExportSettings stored = app->exportSettings();
    stored.format = VideoFormat::mp4;
    stored.frameRate = 29.97;
    app->setExportSettings(stored);
    {
        ExportView dialog(*app, *exports);
        EXPECT_EQ(dialog.frameRateMenu()->text(), "29 FPS");
        dialog.formatChip(VideoFormat::gif)->click();
        dialog.heightChip(2160)->click();
        dialog.compressionChip(CompressionQuality::web)->click();
        dialog.destinationChip(ExportDestination::clipboard)->click();
        EXPECT_EQ(dialog.choices().format, VideoFormat::gif);
        EXPECT_TRUE(dialog.showsGifNote());
        EXPECT_EQ(dialog.primaryButton()->text().left(17), "Copy to clipboard");
        dialog.cancelButton()->click();
    }
    EXPECT_EQ(app->phase(), AppPhase::editing());
    EXPECT_EQ(app->exportSettings(), stored);
    ExportView again(*app, *exports);
    EXPECT_EQ(again.choices().format, VideoFormat::mp4);
    EXPECT_EQ(again.choices().frameRate, 29.97);
    EXPECT_EQ(again.choices().heightTag, std::nullopt);
    EXPECT_EQ(again.choices().scale, std::nullopt);
    EXPECT_EQ(again.choices().compression, CompressionQuality::studio);
    EXPECT_EQ(again.choices().destination, ExportDestination::file);
    EXPECT_TRUE(panels.empty());
}

TEST_F(ExportDialogTest, GifIsOfferedOnlyForShortVideosAndTheNotesFollowTheLength) {
    const std::pair<double, bool> lengths[] = {{30, true}, {30.01, false}};
    for (auto [length, allowed] : lengths) {
        setDuration(length);
        ExportView dialog(*app, *exports);
        controls::ChipButton* gif = dialog.formatChip(VideoFormat::gif);
        EXPECT_EQ(gif->isDimmed(), !allowed) << length;
        EXPECT_EQ(gif->toolTip(), allowed ? "Export as animated GIF"
                                          : "GIF export is limited to videos under 30 seconds");
        gif->click();
        EXPECT_EQ(dialog.choices().format, allowed ? VideoFormat::gif : VideoFormat::mp4) << length;
        EXPECT_FALSE(dialog.showsLongVideoNote());
    }
    setDuration(360.5);
    ExportView longVideo(*app, *exports);
    EXPECT_TRUE(longVideo.showsLongVideoNote());
    EXPECT_EQ(longVideo.footer().toStdString(),
              estimatedFooter(360.5, estimatedOutputBytes(app->exportSettings(), longVideo.choices(),
                                                          VideoFormat::mp4, 360.5)));
}

// The footer starts from the choices and then shows what a trial encode of the project's own frames
// weighs; the trial runs on a worker, and a new choice asks for a new one.
TEST_F(ExportDialogTest, TheFooterShowsTheTrialOfTheContentOnceItAnswers) {
    // A camera's noisy picture as the screen: far more than the choices alone suggest.
    VideoLayer screen = layer("Display 1", CapturedSourceType::screen);
    screen.source.fileURL = fixture::painted(resources / "noisy.mov", 320, 180, 90, fixture::camera);
    editor().setLayers({screen});
    ExportSettings stored = app->exportSettings();
    stored.resolution = {320, 180};
    app->setExportSettings(stored);
    setDuration(3);
    const auto waitForTrial = [](ExportView& dialog) {
        const QDeadlineTimer bound(60'000);
        while (dialog.isEstimating() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !dialog.isEstimating();
    };
    const auto footerFor = [&](const ExportView& dialog, std::int64_t bytes) {
        return QString::fromStdString(estimatedFooter(dialog.duration(), bytes));
    };
    ExportView dialog(*app, *exports);
    EXPECT_TRUE(dialog.isEstimating());
    EXPECT_EQ(dialog.footer(), footerFor(dialog, estimatedOutputBytes(app->exportSettings(), dialog.choices(),
                                                                       VideoFormat::mp4, dialog.duration())));
    for (const CompressionQuality quality : {CompressionQuality::studio, CompressionQuality::web}) {
        SCOPED_TRACE(std::string(compressionInfo(quality).title));
        dialog.compressionChip(quality)->click();
        ASSERT_TRUE(waitForTrial(dialog));
        ExportCancellation cancellation;
        const ExportSettings settings =
            exportSettingsFor(app->exportSettings(), dialog.choices(), VideoFormat::mp4, {});
        const std::int64_t trial = trialExportBytes(exportSnapshot(editor(), app->editorPreferences().bundle()),
                                                    settings, resources / "tmp", cancellation);
        EXPECT_EQ(dialog.footer(), footerFor(dialog, trial));
        EXPECT_GT(trial, 2 * estimatedOutputBytes(app->exportSettings(), dialog.choices(), VideoFormat::mp4,
                                                  dialog.duration()));
    }
}

TEST_F(ExportDialogTest, SizeChipsPreviewTheOutputAndReportQuickActions) {
    setDuration(10);
    ExportSettings settings = app->exportSettings();
    settings.resolution = {1080, 1920};
    app->setExportSettings(settings);
    ExportView dialog(*app, *exports);
    EXPECT_EQ(dialog.resolutionPreview(), "1080 \u00d7 1920");
    dialog.heightChip(720)->click();
    EXPECT_EQ(dialog.resolutionPreview(), "406 \u00d7 720");
    dialog.scaleChip(0.75)->click();
    EXPECT_EQ(dialog.resolutionPreview(), "306 \u00d7 540");
    dialog.scaleChip(1)->click();
    dialog.heightChip(720)->click();  // the chosen tag again: back to the canvas
    EXPECT_EQ(dialog.choices().scale, std::nullopt);
    EXPECT_EQ(dialog.choices().heightTag, std::nullopt);
    ASSERT_EQ(analyticsClient.events.size(), 2u);
    EXPECT_EQ(analyticsClient.events[0].properties, (AnalyticsProperties{{"scale", 0.75}}));
    EXPECT_EQ(analyticsClient.events[1].properties, (AnalyticsProperties{{"scale", 1.0}}));
}

TEST_F(ExportDialogTest, AGifOffersOnlyWhatAGifKeepsAndShowsTheSizeItIsWrittenAt) {
    struct Case {
        VideoResolution canvas;
        const char* gifSize;
        const char* movieSize;
    };
    const Case cases[] = {
        {{1920, 1080}, "640 \u00d7 360", "1920 \u00d7 1080"},
        {{1080, 1920}, "640 \u00d7 1138", "1080 \u00d7 1920"},
        {{320, 180}, "320 \u00d7 180", "320 \u00d7 180"},
    };
    setDuration(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movieSize);
        ExportSettings settings = app->exportSettings();
        settings.resolution = c.canvas;
        settings.frameRate = 60;
        app->setExportSettings(settings);
        ExportView dialog(*app, *exports);
        const auto offered = [&](QWidget* control) { return control->isVisibleTo(&dialog); };
        const auto movieControls = [&] {
            return std::vector<bool>{dialog.frameRateMenu()->isEnabled(), offered(dialog.heightChip(1080)),
                                     offered(dialog.scaleChip(0.5)),
                                     offered(dialog.compressionChip(CompressionQuality::web)),
                                     offered(dialog.videoTypePicker())};
        };
        EXPECT_EQ(movieControls(), std::vector<bool>(5, true));
        EXPECT_EQ(dialog.frameRateMenu()->text(), "60 FPS");

        dialog.formatChip(VideoFormat::gif)->click();
        EXPECT_EQ(movieControls(), std::vector<bool>(5, false));
        EXPECT_EQ(dialog.frameRateMenu()->text(), "15 FPS");
        EXPECT_EQ(dialog.resolutionPreview(), QString::fromUtf8(c.gifSize));
        EXPECT_TRUE(dialog.showsGifNote());

        dialog.formatChip(VideoFormat::mp4)->click();
        EXPECT_EQ(movieControls(), std::vector<bool>(5, true));
        EXPECT_EQ(dialog.frameRateMenu()->text(), "60 FPS");
        EXPECT_EQ(dialog.resolutionPreview(), QString::fromUtf8(c.movieSize));
    }
}

TEST_F(ExportDialogTest, TheSizeTagTheCanvasAlreadyHasIsHighlighted) {
    struct Case {
        VideoResolution canvas;
        std::optional<int> highlighted;
    };
    const Case cases[] = {
        {{1920, 1080}, 1080}, {{1280, 720}, 720}, {{3840, 2160}, 2160}, {{2560, 1600}, std::nullopt},
        {{1080, 1920}, std::nullopt}, {{0, 0}, 1080},
    };
    setDuration(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvas.width) + "x" + std::to_string(c.canvas.height));
        ExportSettings settings = app->exportSettings();
        settings.resolution = c.canvas;
        app->setExportSettings(settings);
        ExportView dialog(*app, *exports);
        for (int height : kExportHeightTags)
            EXPECT_EQ(dialog.heightChip(height)->isSelected(), c.highlighted == height) << height;
        // Another tag chosen takes the highlight alone.
        dialog.heightChip(720)->click();
        for (int height : kExportHeightTags) EXPECT_EQ(dialog.heightChip(height)->isSelected(), height == 720);
    }
}

TEST_F(ExportDialogTest, TheVideoTypeIsStoredAtOnce) {
    ExportView dialog(*app, *exports);
    QComboBox* picker = dialog.videoTypePicker();
    EXPECT_EQ(picker->count(), 9);
    EXPECT_EQ(picker->currentText(), "None");
    const int bug = picker->findText("Bug report");
    picker->setCurrentIndex(bug);
    emit picker->activated(bug);
    EXPECT_EQ(app->editorPreferences().store().stringValue("videoContentKind", ""), "bug");
    EXPECT_EQ(analyticsClient.events.back().properties, (AnalyticsProperties{{"kind", std::string("bug")}}));
    dialog.cancelButton()->click();
    ExportView again(*app, *exports);
    EXPECT_EQ(again.videoTypePicker()->currentText(), "Bug report");
}

TEST_F(ExportDialogTest, TheLengthOfAnUnmeasuredProjectComesFromItsFiles) {
    addScreenMovie(45);  // 1.5 s at 30 fps
    ASSERT_EQ(editor().timeline().duration(), 0);
    ExportView dialog(*app, *exports);
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.choices().effectiveDuration > 0; }));
    EXPECT_NEAR(dialog.choices().effectiveDuration, 1.5, 0.05);
    EXPECT_NEAR(editor().timeline().duration(), 1.5, 0.05);
    EXPECT_NEAR(editor().timeline().outPoint(), 1.5, 0.05);
    EXPECT_FALSE(dialog.formatChip(VideoFormat::gif)->isDimmed());
}

TEST_F(ExportDialogTest, ACancelledSavePanelKeepsTheDialogAsItWas) {
    setDuration(10);
    ExportView dialog(*app, *exports);
    dialog.compressionChip(CompressionQuality::web)->click();
    takeEvents();
    dialog.primaryButton()->click();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "Zelvo 2026-12-16 17-05.mp4");
    EXPECT_EQ(app->phase(), AppPhase::exporting());
    EXPECT_EQ(dialog.choices().compression, CompressionQuality::web);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(app->isBackgroundExporting());
}

TEST_F(ExportDialogTest, AFailedExportShowsItsOwnMessageAndAFailureNotice) {
    addScreenMovie();
    setDuration(1);
    answer = resources / "no such folder" / "out.mp4";
    ExportView dialog(*app, *exports);
    dialog.formatChip(VideoFormat::gif)->click();
    dialog.compressionChip(CompressionQuality::web)->click();
    takeEvents();
    dialog.primaryButton()->click();
    EXPECT_EQ(panels.at(0).format, VideoFormat::gif);
    EXPECT_EQ(panels.at(0).proposedName, "Zelvo 2026-12-16 17-05.gif");
    EXPECT_EQ(app->phase(), AppPhase::editing());
    EXPECT_TRUE(app->isBackgroundExporting());
    EXPECT_EQ(app->exportSettings().format, VideoFormat::gif);
    EXPECT_EQ(app->exportSettings().videoBitrate, VideoBitrate::medium);
    EXPECT_EQ(app->exportSettings().outputURL, answer);
    std::optional<ExportService::Outcome> outcome;
    QObject::connect(exports.get(), &BackgroundExport::finished, [&](ExportService::Outcome o) { outcome = o; });
    ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, ExportService::Outcome::failed);
    EXPECT_FALSE(app->isBackgroundExporting());
    EXPECT_EQ(app->backgroundExportService(), nullptr);
    ASSERT_TRUE(app->errorMessage());
    EXPECT_FALSE(app->errorMessage()->empty());
    EXPECT_EQ(effects, (std::vector<std::string>{"notify Export Failed: There was a problem exporting your video"}));
    const std::vector<std::string> events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "Export Started");
    EXPECT_EQ(events[1], "Export Failed");
    EXPECT_EQ(analyticsClient.events.empty(), true);
}

TEST_F(ExportDialogTest, ACancelledExportEndsSilentlyAndNeverClearsTheNextOne) {
    addScreenMovie(60);
    setDuration(2);
    answer = resources / "first.mp4";
    auto first = std::make_unique<ExportView>(*app, *exports);
    first->primaryButton()->click();
    const std::shared_ptr<ExportService> firstService = app->backgroundExportService();
    ASSERT_TRUE(firstService);
    exports->cancel();
    EXPECT_FALSE(app->isBackgroundExporting());
    first.reset();

    app->setPhase(AppPhase::exporting());
    answer = resources / "second.mp4";
    ExportView second(*app, *exports);
    second.destinationChip(ExportDestination::clipboard)->click();
    second.primaryButton()->click();
    const std::shared_ptr<ExportService> secondService = app->backgroundExportService();
    ASSERT_NE(secondService, firstService);
    std::vector<ExportService::Outcome> outcomes;
    QObject::connect(exports.get(), &BackgroundExport::finished,
                     [&](ExportService::Outcome o) { outcomes.push_back(o); });
    ASSERT_TRUE(testing::waitUntil([&] { return !firstService->isExporting(); }));
    testing::settle();
    EXPECT_TRUE(app->isBackgroundExporting());  // the first one's end left the second alone
    ASSERT_TRUE(testing::waitUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<ExportService::Outcome>{ExportService::Outcome::finished});
    EXPECT_FALSE(std::filesystem::exists(resources / "first.mp4"));
    const std::string file = (resources / "second.mp4").string();
    EXPECT_EQ(effects, (std::vector<std::string>{"sound", "notify Export Complete: second.mp4", "copy " + file,
                                                 "reveal " + file}));
    const std::vector<std::string> events = takeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Export Cancelled"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Export Completed"), 1);
}

// With no notification service on the desktop, the window itself says that the export finished.
TEST_F(ExportDialogTest, AFinishedExportIsToldInTheWindowWithShowInFolder) {
    addScreenMovie(30);
    setDuration(1);
    EditorShellServices services;
    services.timers = &timers;
    services.exports = exports.get();
    TopBar bar(*app, services);
    EXPECT_TRUE(bar.finishedNotice()->isHidden());

    const auto exportTo = [&](const char* name) {
        answer = resources / name;
        app->setPhase(AppPhase::exporting());
        ExportView dialog(*app, *exports);
        dialog.primaryButton()->click();
        EXPECT_TRUE(bar.finishedNotice()->isHidden());  // nothing is finished while it runs
        bool ended = false;
        const auto connection =
            QObject::connect(exports.get(), &BackgroundExport::finished, [&](ExportService::Outcome) { ended = true; });
        EXPECT_TRUE(testing::waitUntil([&] { return ended; }));
        QObject::disconnect(connection);
    };
    exportTo("done.mp4");
    EXPECT_FALSE(bar.finishedNotice()->isHidden());
    EXPECT_EQ(bar.finishedText()->text(), "Export Complete: done.mp4");
    effects.clear();
    bar.showInFolderButton()->click();
    EXPECT_EQ(effects, std::vector<std::string>{"reveal " + (resources / "done.mp4").string()});

    // The next export replaces the notice with its own; dismissing it takes it away.
    exportTo("again.mp4");
    EXPECT_EQ(bar.finishedText()->text(), "Export Complete: again.mp4");
    exports->dismissFinished();
    EXPECT_TRUE(bar.finishedNotice()->isHidden());
}

}  // namespace
}  // namespace zelvo
