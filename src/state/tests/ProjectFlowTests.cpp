#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/inotify.h>
#include <unistd.h>

#include "MainThreadStallWatchdog.h"

#include "documents/ProjectPackage.h"
#include "documents/StylePreset.h"
#include "model/CursorEvent.h"
#include "model/LayerLook.h"
#include "state/ProjectService.h"
#include "state/testing/AppFixture.h"
#include "state/tests/TestMedia.h"

namespace zelvo {
namespace {

using testing::AppFixture;

std::string readProjectFile(const std::string& package) {
    std::ifstream in(package + "/project.json");
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ProjectFixture : AppFixture {
    // Turns the event loop until `done` holds: opening and importing read on a worker.
    template <class Done>
    void settleUntil(Done done) {
        const QDeadlineTimer bound(60'000);
        while (!done() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::string location(const std::string& name) { return (resources / name).string(); }
    std::string lastError() {
        auto errors = analyticsClient.named("Error");
        if (errors.empty()) return {};
        return std::get<std::string>(errors.back().properties.at("error_type")) + " | " +
               std::get<std::string>(errors.back().properties.at("error_message"));
    }
};

TEST(ProjectFlow, AFreshRecordingAsksOnceThenSavesInPlace) {
    ProjectFixture f;
    f.editor().loadSession(f.screenSession());
    f.panels.answer = f.location("First.orvana");
    f.app->saveProject();
    f.awaitSave();
    EXPECT_EQ(f.app->currentProjectURL(), f.location("First.orvana"));
    EXPECT_EQ(*f.app->toastMessage(), "Project saved");
    EXPECT_TRUE(std::filesystem::exists(f.resources / "First.orvana" / "project.json"));

    f.app->setToastMessage(std::nullopt);
    f.panels.answer = f.location("Other.orvana");
    f.app->saveProject();
    f.awaitSave();
    EXPECT_EQ(f.panels.saveRequests.size(), 1u);
    EXPECT_EQ(f.app->currentProjectURL(), f.location("First.orvana"));
    EXPECT_EQ(*f.app->toastMessage(), "Project saved");

    f.app->saveProjectAs();
    f.awaitSave();
    EXPECT_EQ(f.panels.saveRequests.size(), 2u);
    EXPECT_EQ(f.app->currentProjectURL(), f.location("Other.orvana"));
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
}

// The media copy of a save runs on a worker while the main thread keeps turning its event loop: no
// stall over 50 ms, progress arrives while the copy is under way, edits made meanwhile go to the
// save asked for after it, which runs once the first has ended.
TEST(ProjectFlow, ALargeSaveCopiesOnAWorkerShowsProgressAndQueuesTheNextSave) {
    ProjectFixture f;
    RecordingSession session = f.screenSession();
    const auto large = f.resources / "large.mov";
    {
        // A real movie (a save copies only media), made sparse at its end: made at once, but copied
        // byte by byte like any other file of its size.
        testing::writeMedia(large, "");
        std::filesystem::resize_file(large, 256ull << 20);
    }
    session.capturedSources[0].fileURL = large;
    f.editor().loadSession(session);
    const std::string location = f.location("Large.orvana");
    f.app->setCurrentProjectURL(location);
    std::vector<double> progress;
    QObject::connect(f.app.get(), &AppState::saveProgressChanged, [&] {
        if (f.app->saveProgress()) progress.push_back(*f.app->saveProgress());
    });
    std::optional<std::string> firstSaved;
    QObject::connect(f.app.get(), &AppState::toastMessageChanged, [&] {
        if (!firstSaved) firstSaved = readProjectFile(location);
    });
    const std::string originalName = f.editor().layers().at(0).name;
    {
        const test::ScopedStallCheck stallCheck;
        f.app->saveProject();
        std::vector<VideoLayer> renamed = f.editor().layers();
        renamed.at(0).name = "Renamed while saving";
        f.editor().setLayers(renamed);
        f.app->saveProject();
        f.awaitSave();
    }
    ASSERT_FALSE(f.app->errorMessage()) << *f.app->errorMessage();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 0.0), 2);  // two saves, one after the other
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double p) { return p > 0 && p < 1; }));
    EXPECT_EQ(std::filesystem::file_size(location + "/media/large.mov"), 256ull << 20);
    ASSERT_TRUE(firstSaved);
    EXPECT_NE(firstSaved->find(originalName), std::string::npos);
    EXPECT_EQ(firstSaved->find("Renamed while saving"), std::string::npos);
    EXPECT_NE(readProjectFile(location).find("Renamed while saving"), std::string::npos);
}

TEST(ProjectFlow, NothingShowsAsSavingWhileTheSavePanelIsStillOpen) {
    ProjectFixture f;
    f.editor().loadSession(f.screenSession());
    f.panels.answer = f.location("First.orvana");
    std::vector<std::optional<double>> progressWhileOpen;
    f.panels.whileSavePanelOpen = [&] {
        progressWhileOpen.push_back(f.app->saveProgress());
        // A second Save asked for meanwhile opens no second panel.
        f.app->saveProject();
    };
    f.app->saveProject();
    f.awaitSave();
    f.panels.answer = f.location("Second.orvana");
    f.app->saveProjectAs();
    f.awaitSave();
    EXPECT_EQ(progressWhileOpen, (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(f.panels.saveRequests.size(), 2u);
    EXPECT_EQ(f.app->currentProjectURL(), f.location("Second.orvana"));
    EXPECT_EQ(f.app->saveProgress(), std::nullopt);
}

TEST(ProjectFlow, ACancelledPanelDoesNothing) {
    ProjectFixture f;
    f.app->saveProject();
    f.awaitSave();
    f.app->openProject();
    f.app->exportStylePreset();
    EXPECT_FALSE(f.app->currentProjectURL());
    EXPECT_FALSE(f.app->toastMessage());
    EXPECT_FALSE(f.app->errorMessage());
    EXPECT_TRUE(f.analyticsClient.events.empty());
}

TEST(ProjectFlow, AFailedSaveReportsItsTypeAndCodeButNotItsText) {
    ProjectFixture f;
    std::ofstream(f.resources / "plain-file") << "x";
    f.app->setCurrentProjectURL(f.location("plain-file/Inside.orvana"));
    f.app->saveProject();
    f.awaitSave();
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(f.app->errorMessage()->rfind("Save failed: ", 0), 0u);
    const std::string reported = f.lastError();
    EXPECT_EQ(reported.rfind("save | ", 0), 0u);
    EXPECT_EQ(reported.find("plain-file"), std::string::npos);
    EXPECT_FALSE(f.app->toastMessage());
}

TEST(ProjectFlow, OpeningInstallsTheProjectWithItsRecordingResolution) {
    ProjectFixture f;
    {
        auto saved = f.app->makeEditorState();
        const RecordingSession session = f.screenSession(7);
        // Real media: a save copies only what opens as its field's kind.
        testing::writeMedia(*session.capturedSources[0].fileURL, "screen");
        testing::writeMedia(*session.microphoneAudioURL, "mic");
        saved->loadSession(session);
        saved->setOriginalRecordingResolution(VideoResolution{1368, 770});
        ProjectService::save(*saved, f.location("Saved.orvana"), std::nullopt);
    }
    EditorState* before = &f.editor();
    f.panels.answer = f.location("Saved.orvana");
    f.app->openProject();
    f.settleUntil([&] { return f.app->errorMessage() || f.app->phase() == AppPhase::editing(); });
    ASSERT_FALSE(f.app->errorMessage()) << *f.app->errorMessage();
    EXPECT_NE(&f.editor(), before);
    EXPECT_EQ(f.editor().appState(), f.app.get());
    EXPECT_EQ(f.editor().timeline().duration(), 7);
    EXPECT_EQ(f.app->phase(), AppPhase::editing());
    EXPECT_EQ(f.app->currentProjectURL(), f.location("Saved.orvana"));
    EXPECT_EQ(f.app->exportSettings().resolution, (VideoResolution{1368, 770}));
    EXPECT_EQ(f.app->exportSettings().preset, ExportPreset::custom);
    EXPECT_FALSE(f.editor().playback().audioPlayers().empty());

    int notices = 0;
    QObject::connect(f.app.get(), &AppState::changed, [&] { ++notices; });
    f.editor().setShowCaptions(false);
    EXPECT_EQ(notices, 1);
}

TEST(ProjectFlow, AFailedOpenLeavesTheEditorAsItWas) {
    ProjectFixture f;
    EditorState* before = &f.editor();
    f.panels.answer = f.location("Missing.orvana");
    f.app->openProject();
    f.settleUntil([&] { return f.app->errorMessage().has_value(); });
    EXPECT_EQ(&f.editor(), before);
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(f.app->errorMessage()->rfind("Open failed: ", 0), 0u);
    EXPECT_EQ(f.lastError().rfind("open | ", 0), 0u);
}

TEST(ProjectFlow, AnAppliedPresetReportsWhereItWent) {
    struct Case {
        AppPhase phase;
        const char* toast;
        bool undoable;
    };
    for (const Case& c : {Case{AppPhase::editing(), "Style applied and set as default", true},
                          Case{AppPhase::setup(), "Style set as default for future recordings", false}}) {
        ProjectFixture f;
        f.app->setPhase(c.phase);
        StylePreset preset;
        preset.name = "Brand";
        preset.cameraLook = LayerLook{};
        f.app->applyImportedStylePreset(preset);
        EXPECT_EQ(*f.app->toastMessage(), c.toast);
        EXPECT_EQ(f.editor().canUndo(), c.undoable);
        const auto imported = f.analyticsClient.named("Style Preset Imported");
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(std::get<std::string>(imported[0].properties.at("name")), "Brand");
        EXPECT_TRUE(std::get<bool>(imported[0].properties.at("hasCamera")));
        EXPECT_FALSE(std::get<bool>(imported[0].properties.at("hasScreen")));
        EXPECT_EQ(std::get<std::int64_t>(imported[0].properties.at("mediaCount")), 0);
        const auto applied = f.analyticsClient.named("Style Preset Applied");
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(std::get<bool>(applied[0].properties.at("appliedToCurrent")), c.undoable);
    }
}

TEST(ProjectFlow, ImportingAnUnreadablePresetReportsIt) {
    ProjectFixture f;
    f.app->importStylePreset(f.resources / "Nothing.zelvostyle");
    f.settleUntil([&] { return f.app->errorMessage().has_value(); });
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(f.app->errorMessage()->rfind("Import style failed: ", 0), 0u);
    EXPECT_EQ(f.lastError().rfind("style_import | ", 0), 0u);
    EXPECT_FALSE(f.app->toastMessage());
}

TEST(ProjectFlow, AnExportedPresetIsCountedWithItsLayers) {
    ProjectFixture f;
    RecordingSession s = f.screenSession();
    s.capturedSources.push_back(testing::source(CapturedSourceType::camera, 1280, 720));
    f.editor().loadSession(s);
    f.panels.answer = f.location("Look.zelvostyle");
    f.app->exportStylePreset();
    ASSERT_FALSE(f.app->errorMessage()) << *f.app->errorMessage();
    const auto exported = f.analyticsClient.named("Style Preset Exported");
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(std::get<std::string>(exported[0].properties.at("name")), "Look");
    EXPECT_TRUE(std::get<bool>(exported[0].properties.at("hasCamera")));
    EXPECT_TRUE(std::get<bool>(exported[0].properties.at("hasScreen")));
}

// A project file is read and decoded on a worker: a large one never holds the main thread, and one
// past the limit (a 2 GB sparse file) is refused before it is read, with words that say why.
TEST(ProjectFlow, ProjectFilesAreReadOffTheMainThreadAndOversizedOnesRefused) {
    ProjectFixture f;
    const std::filesystem::path large = f.resources / "Large.orvana";
    {
        ProjectFile file;
        file.timeline.duration = 10;
        file.timeline.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(120'001);
        ProjectPackageWriter(large.string()).commit(file);
    }
    const std::filesystem::path huge = f.resources / "Huge.orvana";
    std::filesystem::create_directories(huge / "media");
    std::ofstream(huge / "project.json") << "{";
    ASSERT_EQ(::truncate((huge / "project.json").c_str(), 2ll << 30), 0);

    {
        const test::ScopedStallCheck stallCheck(std::chrono::milliseconds(200));
        f.panels.answer = large.string();
        f.app->openProject();
        f.settleUntil([&] { return f.app->errorMessage() || f.app->phase() == AppPhase::editing(); });
    }
    ASSERT_FALSE(f.app->errorMessage()) << *f.app->errorMessage();
    EXPECT_EQ(f.editor().timeline().cursorEvents().size(), 120'001u);

    {
        const test::ScopedStallCheck stallCheck(std::chrono::milliseconds(200));
        f.panels.answer = huge.string();
        f.app->openProject();
        f.settleUntil([&] { return f.app->errorMessage().has_value(); });
    }
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(*f.app->errorMessage(),
              "Open failed: \u201cproject.json\u201d is 2.1 GB, larger than the 128 MB a "
              "project file may be, so it was not opened.");
    EXPECT_EQ(f.app->currentProjectURL(), large);

    // The same for a style preset handed to the program.
    const std::filesystem::path hugePreset = f.resources / "Huge.zelvostyle";
    std::filesystem::create_directories(hugePreset / "media");
    std::ofstream(hugePreset / "preset.json") << "{";
    ASSERT_EQ(::truncate((hugePreset / "preset.json").c_str(), 2ll << 30), 0);
    f.app->setErrorMessage(std::nullopt);
    {
        const test::ScopedStallCheck stallCheck(std::chrono::milliseconds(200));
        f.app->importStylePreset(hugePreset);
        f.settleUntil([&] { return f.app->errorMessage().has_value(); });
    }
    ASSERT_TRUE(f.app->errorMessage());
    EXPECT_EQ(*f.app->errorMessage(),
              "Import style failed: \u201cpreset.json\u201d is 2.1 GB, larger than the 64 MB "
              "a style preset file may be, so it was not opened.");
}

// A style preset naming files outside its package is applied only once the user has answered: with
// them when they agree (each checked as media of its kind), without them otherwise; until then
// nothing of it reaches the editor or the stored defaults, and a preset exported from an editor
// that was refused them carries none of them.
TEST(ProjectFlow, AStylePresetsFilesOutsideItAreUsedOnlyOnceTheUserAgrees) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "not now");
        ProjectFixture f;
        f.app->setPhase(AppPhase::editing());
        // Not among the program's own folders (its resources, takes and clips).
        const std::filesystem::path home = std::filesystem::path(f.dir.path().toStdString()) / "home";
        testing::writeMedia(home / "private.png", "private picture");
        testing::writeMedia(home / "private.mov", "private movie");
        std::ofstream(home / "notes.txt") << "not a picture";
        const std::filesystem::path preset = f.resources / "Received.zelvostyle";
        std::filesystem::create_directories(preset / "media");
        StylePreset written;
        written.name = "Received";
        written.background.type = BackgroundSettings::BackgroundType::image;
        written.background.imageURL = home / "private.png";
        written.logoOverlay.emplace();
        written.logoOverlay->imageURL = home / "notes.txt";
        written.closerSettings.isEnabled = true;
        written.closerSettings.videoURL = home / "private.mov";
        testing::writeMedia(home / "intro.mov", "private opening");
        written.thumbnailSettings.videoURL = home / "intro.mov";
        std::ofstream(preset / "preset.json") << stylePresetText(written);
        const std::string storeBefore = f.storeText();
        const BackgroundSettings backgroundBefore = f.editor().background();

        // Watched: no file of the folder is opened before the user's answer.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, home.c_str(), IN_OPEN | IN_ACCESS), 0);
        f.app->importStylePreset(preset);
        f.settleUntil([&] { return !f.app->mediaNotices().empty() || f.app->errorMessage(); });
        char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file outside the preset was opened";
        ::close(watch);
        ASSERT_EQ(f.app->mediaNotices().size(), 4u);
        for (const MediaNotice& notice : f.app->mediaNotices()) {
            EXPECT_TRUE(notice.ofStylePreset);
            EXPECT_EQ(notice.file.parent_path(), home);
        }
        EXPECT_NE(mediaNoticeText(f.app->mediaNotices()).find("\u201cprivate.mov\u201d in " + home.string()),
                  std::string::npos);
        // Nothing applied or stored while the question is open.
        EXPECT_EQ(f.editor().background(), backgroundBefore);
        EXPECT_EQ(f.storeText(), storeBefore);
        EXPECT_FALSE(f.app->toastMessage());

        if (agree)
            f.app->copyOutsideMediaIntoProject();
        else
            f.app->dismissMediaNotices();
        EXPECT_TRUE(f.app->mediaNotices().empty());
        EXPECT_EQ(*f.app->toastMessage(), "Style applied and set as default");
        const auto expected = [&](const char* name) {
            return agree ? std::optional<std::filesystem::path>(home / name) : std::nullopt;
        };
        EXPECT_EQ(f.editor().background().imageURL, expected("private.png"));
        EXPECT_EQ(f.editor().closerSettings().videoURL, expected("private.mov"));
        ASSERT_TRUE(f.editor().logoOverlay());
        EXPECT_FALSE(f.editor().logoOverlay()->imageURL);  // not a picture: refused even when agreed
        EXPECT_EQ(f.app->errorMessage().has_value(), agree);
        EXPECT_EQ(f.editor().thumbnailSettings().videoURL, expected("intro.mov"));
        // Stored as the defaults only when agreed (the store is written soon after, not at once).
        const auto stored = [&] { return f.storeText().find("private.png") != std::string::npos; };
        f.settleUntil([&] { return stored() == agree; });
        EXPECT_EQ(stored(), agree);

        // A project saved now carries only what the user agreed to.
        f.app->setCurrentProjectURL(f.location("Project.orvana"));
        f.app->saveProject();
        f.awaitSave();
        EXPECT_EQ(std::filesystem::exists(f.resources / "Project.orvana" / "media" / "private.png"), agree);

        f.panels.answer = f.location("Again.zelvostyle");
        f.app->setErrorMessage(std::nullopt);
        f.app->exportStylePreset();
        f.settleUntil(
            [&] { return std::filesystem::exists(f.resources / "Again.zelvostyle" / "preset.json"); });
        EXPECT_EQ(std::filesystem::exists(f.resources / "Again.zelvostyle" / "media" / "private.png"), agree);
        EXPECT_EQ(std::filesystem::exists(f.resources / "Again.zelvostyle" / "media" / "private.mov"), agree);
        EXPECT_FALSE(std::filesystem::exists(f.resources / "Again.zelvostyle" / "media" / "notes.txt"));
    }
}

}  // namespace
}  // namespace zelvo
