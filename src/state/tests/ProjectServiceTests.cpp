#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "documents/ProjectPackage.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/testing/LogCapture.h"
#include "state/ProjectService.h"
#include "state/tests/ServiceTestSupport.h"
#include "state/testing/StateFixture.h"
#include "state/tests/TestMedia.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using testing::entriesOf;
using testing::finish;
using testing::readFile;
using testing::writeFile;

class ProjectServiceTest : public ::testing::Test {
protected:
    // A recorded file under "rec".
    std::filesystem::path recorded(const std::string& name, const std::string& content) {
        testing::writeMedia(root_ / "rec" / name, content);
        return root_ / "rec" / name;
    }
    std::string package(const std::string& name = "Demo.orvana") const { return (root_ / name).string(); }
    std::filesystem::path inPackage(const std::string& name) const {
        return std::filesystem::path(package() + "/media/" + name);
    }
    LoadedProject load(const std::string& location) {
        return ProjectService::load(location, state_.preferences());
    }

    // An editor with every field set and every kind of media, filled without touching the store.
    std::unique_ptr<EditorState> fullProject() {
        auto editor = state_.editor();
        editor->setSuppressPreferencePersistence(true);
        VideoLayer screen;
        screen.name = "Display 1";
        screen.source.fileURL = recorded("screen.mov", "screen");
        screen.opacity = 0.75;
        VideoLayer camera;
        camera.name = "Camera";
        camera.source.type = CapturedSourceType::camera;
        camera.source.fileURL = recorded("camera.mov", "camera");
        camera.isVisible = false;
        editor->setLayers({screen, camera});
        auto timeline = std::make_unique<Timeline>(12);
        Track voice;
        voice.name = "Microphone";
        voice.type = Track::TrackType::voiceAudio;
        voice.sourceURL = recorded("voice.m4a", "voice");
        timeline->setTracks({voice});
        CursorEvent click;
        click.timestamp = 2;
        click.type.kind = CursorEvent::EventType::Kind::leftClick;
        timeline->setCursorEvents(std::vector<CursorEvent>{click});
        editor->setTimeline(std::move(timeline));

        BackgroundSettings background;
        background.type = BackgroundSettings::BackgroundType::image;
        background.imageURL = recorded("bg.png", "bg");
        background.contentPadding = 0.1;
        editor->setBackground(background);
        LogoOverlay logo;
        logo.imageURL = recorded("logo.png", "logo");
        logo.opacity = 0.5;
        editor->setLogoOverlay(logo);
        editor->setBackgroundMusicURL(recorded("music.m4a", "music"));
        editor->setBackgroundMusicVolume(0.5);
        editor->setBackgroundMusicTrimStart(1);
        editor->setBackgroundMusicTrimEnd(9);

        CursorSettings cursor;
        cursor.scale = 2;
        editor->setCursorSettings(cursor);
        AnimationSettings animation;
        animation.motionBlur = 0.7;
        editor->setAnimationSettings(animation);
        AudioPanelSettings audio;
        audio.stereoMode = true;
        audio.selectedGenre = "Lo-fi";
        editor->setAudioSettings(audio);
        TranscriptionSegment segment;
        segment.text = "Hello there";
        segment.duration = 1.5;
        editor->setTranscriptionSegments({segment});
        editor->setShowCaptions(false);
        editor->setOriginalRecordingResolution(VideoResolution{2560, 1600});
        editor->setViewKeyframes({testing::keyframe(5, "Late"), testing::keyframe(1, "Early")});
        ThumbnailSettings slide;
        slide.isEnabled = true;
        slide.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
        slide.overlayText = "Welcome";
        editor->setThumbnailSettings(slide);
        editor->setCloserSettings(testing::closer(true));
        KeyboardOverlaySettings keys;
        keys.isEnabled = true;
        editor->setKeyboardOverlaySettings(keys);
        TouchVisualizationSettings touch;
        touch.size = 44;
        editor->setTouchSettings(touch);
        editor->setSuppressPreferencePersistence(false);
        return editor;
    }

    testing::StateFixture state_;
    fs::path root_ = fs::path(state_.dir.path().toStdString()) / "work";
};

TEST_F(ProjectServiceTest, SavesAndReopensEveryFieldAndEveryKindOfMediaAfterTheOriginalsMoved) {
    const auto editor = fullProject();
    ExportSettings exportSettings;
    exportSettings.resolution = {1280, 720};
    ProjectService::save(*editor, package(), exportSettings);
    EXPECT_EQ(entriesOf(root_), 2);  // "rec" and the package: no staging left beside it
    EXPECT_EQ(entriesOf(package() + "/media"), 6);

    // The recording's folder is gone: every reference is found among the copies.
    fs::rename(root_ / "rec", root_ / "moved");
    const std::string storeBefore = state_.storeText();
    const LoadedProject loaded = load(package());
    const EditorState& back = *loaded.editorState;

    ASSERT_EQ(back.layers().size(), 2u);
    EXPECT_EQ(back.layers()[0].name, "Display 1");
    EXPECT_EQ(back.layers()[0].id, editor->layers()[0].id);
    EXPECT_DOUBLE_EQ(back.layers()[0].opacity, 0.75);
    EXPECT_EQ(back.layers()[0].source.fileURL, inPackage("screen.mov"));
    EXPECT_EQ(back.layers()[1].source.fileURL, inPackage("camera.mov"));
    EXPECT_FALSE(back.layers()[1].isVisible);  // the camera cursor is off
    EXPECT_DOUBLE_EQ(back.timeline().duration(), 12);
    ASSERT_EQ(back.timeline().cursorEvents().size(), 1u);
    EXPECT_EQ(back.timeline().cursorEvents()[0].type.kind, CursorEvent::EventType::Kind::leftClick);
    ASSERT_FALSE(back.timeline().tracks().empty());
    EXPECT_EQ(back.timeline().tracks()[0].sourceURL, inPackage("voice.m4a"));
    // The generated track follows the opening slide and closer.
    int overlays = 0;
    for (const auto& track : back.timeline().tracks()) overlays += track.type == Track::TrackType::overlays;
    EXPECT_EQ(overlays, 1);

    BackgroundSettings expectedBackground = editor->background();
    expectedBackground.imageURL = inPackage("bg.png");
    EXPECT_EQ(back.background(), expectedBackground);
    ASSERT_TRUE(back.logoOverlay());
    EXPECT_EQ(back.logoOverlay()->imageURL, inPackage("logo.png"));
    EXPECT_DOUBLE_EQ(back.logoOverlay()->opacity, 0.5);
    EXPECT_EQ(back.backgroundMusicURL(), inPackage("music.m4a"));
    EXPECT_DOUBLE_EQ(back.backgroundMusicVolume(), 0.5);
    EXPECT_DOUBLE_EQ(back.backgroundMusicTrimStart(), 1);
    EXPECT_DOUBLE_EQ(back.backgroundMusicTrimEnd(), 9);
    EXPECT_EQ(back.cursorSettings(), editor->cursorSettings());
    EXPECT_EQ(back.animationSettings(), editor->animationSettings());
    EXPECT_EQ(back.audioSettings(), editor->audioSettings());
    EXPECT_EQ(back.transcriptionSegments(), editor->transcriptionSegments());
    EXPECT_FALSE(back.showCaptions());
    EXPECT_EQ(back.originalRecordingResolution(), (VideoResolution{2560, 1600}));
    EXPECT_EQ(back.viewKeyframes(), editor->viewKeyframes());
    ASSERT_EQ(back.cachedSortedKeyframes().size(), 2u);
    EXPECT_EQ(back.cachedSortedKeyframes()[0].name, "Early");
    EXPECT_EQ(back.thumbnailSettings(), editor->thumbnailSettings());
    EXPECT_EQ(back.closerSettings(), editor->closerSettings());
    EXPECT_EQ(back.keyboardOverlaySettings(), editor->keyboardOverlaySettings());
    EXPECT_EQ(back.touchSettings(), editor->touchSettings());
    EXPECT_EQ(loaded.exportResolution, (VideoResolution{1280, 720}));

    // Opening stored none of the project's settings as the user's preferences, and the editor
    // stores its own changes again from now on.
    EXPECT_EQ(state_.storeText(), storeBefore);
    EXPECT_FALSE(back.suppressPreferencePersistence());
    loaded.editorState->setAnimationSettings(AnimationSettings{});
    EXPECT_NE(state_.storeText(), storeBefore);
}

TEST_F(ProjectServiceTest, SavingAnOpenedProjectBackKeepsEveryMediumOnce) {
    ProjectService::save(*fullProject(), package(), std::nullopt);
    fs::remove_all(root_ / "rec");
    const LoadedProject opened = load(package());
    // Its references now lie in the very package that the save replaces.
    ProjectService::save(*opened.editorState, package(), std::nullopt);
    EXPECT_EQ(entriesOf(package() + "/media"), 6);

    const LoadedProject again = load(package());
    EXPECT_FALSE(again.exportResolution);
    for (const auto& [name, content] : std::map<std::string, std::string>{
             {"screen.mov", "screen"}, {"voice.m4a", "voice"}, {"music.m4a", "music"}, {"logo.png", "logo"}})
        EXPECT_TRUE(readFile(package() + "/media/" + name).ends_with(content)) << name;
    EXPECT_EQ(again.editorState->layers()[0].source.fileURL, inPackage("screen.mov"));
    EXPECT_EQ(again.editorState->backgroundMusicURL(), inPackage("music.m4a"));
}

// Media gone from the package is told on opening: a file still where it was recorded is outside the
// package and waits for the user's word (nothing of it is read), one that is gone too keeps its
// location, written back by a save, until the user locates it.
TEST_F(ProjectServiceTest, MediaGoneFromThePackageIsToldAndComesBackInByConsentOrARelink) {
    for (const bool originalsKept : {true, false}) {
        SCOPED_TRACE(originalsKept ? "originals still recorded" : "originals gone too");
        fs::remove_all(root_);
        const auto editor = fullProject();
        ProjectService::save(*editor, package(), std::nullopt);
        fs::remove(inPackage("screen.mov"));
        fs::remove(inPackage("voice.m4a"));
        if (!originalsKept) fs::remove_all(root_ / "rec");

        LoadedProject opened = load(package());
        const fs::path screen = root_ / "rec" / "screen.mov";
        const fs::path voice = root_ / "rec" / "voice.m4a";
        const MediaPlace place = originalsKept ? MediaPlace::outside : MediaPlace::missing;
        const ReferenceSite screenSite{ReferenceField::layer, editor->layers()[0].id};
        const ReferenceSite voiceSite{ReferenceField::track, editor->timeline().tracks()[0].id};
        std::vector<MediaNotice> expected{{place, screen, {{screenSite, "Display 1"}}},
                                          {place, voice, {{voiceSite, "Microphone"}}}};
        EXPECT_EQ(opened.media, expected);
        const std::string folder = (root_ / "rec").string();
        EditorState& back = *opened.editorState;
        if (originalsKept) {
            EXPECT_EQ(
                mediaNoticeText(opened.media),
                "These media are not in the project package: \u201cscreen.mov\u201d in " + folder +
                    " (Display 1), \u201cvoice.m4a\u201d in " + folder +
                    " (Microphone). They are used, and copied into the package when the project is saved, "
                    "only if you agree.");
            // Held out of the project until the user agrees, and written back where they were.
            EXPECT_FALSE(back.layers()[0].source.fileURL);
            EXPECT_FALSE(back.timeline().tracks()[0].sourceURL);
            ProjectService::save(back, package(), std::nullopt);
            EXPECT_FALSE(fs::exists(inPackage("screen.mov")));
            EXPECT_EQ(load(package()).media, expected);
            EXPECT_TRUE(ProjectService::useOutsideMedia(back, opened.media).empty());
            EXPECT_TRUE(opened.media.empty());
            EXPECT_EQ(back.layers()[0].source.fileURL, screen);
            EXPECT_EQ(back.timeline().tracks()[0].sourceURL, voice);
        } else {
            EXPECT_EQ(mediaNoticeText(opened.media),
                      "These media of the project are missing: \u201cscreen.mov\u201d in " + folder +
                          " (Display 1), \u201cvoice.m4a\u201d in " + folder +
                          " (Microphone). They show as empty until you locate them.");
            // The locations stay as stored, and a save keeps them.
            EXPECT_EQ(back.layers()[0].source.fileURL, screen);
            ProjectService::save(back, package(), std::nullopt);
            EXPECT_EQ(load(package()).editorState->layers()[0].source.fileURL, screen);
            // A file of the wrong kind is refused; the movie is taken.
            EXPECT_EQ(ProjectService::relinkMedia(back, expected[0], inPackage("bg.png")),
                      "\u201cbg.png\u201d is not a movie Zelvo can play. Choose the movie of \u201cDisplay "
                      "1\u201d.");
            EXPECT_EQ(back.layers()[0].source.fileURL, screen);
            const fs::path found = recorded("found again.mov", "screen");
            EXPECT_EQ(ProjectService::relinkMedia(back, expected[0], found), std::nullopt);
            EXPECT_EQ(back.layers()[0].source.fileURL, found);
        }
        // Then the next save copies them into the package.
        ProjectService::save(back, package(), std::nullopt);
        fs::remove_all(root_ / "rec");
        const LoadedProject again = load(package());
        std::vector<MediaNotice> left;
        if (!originalsKept) left = {{MediaPlace::missing, voice, {{voiceSite, "Microphone"}}}};
        EXPECT_EQ(again.media, left);
        EXPECT_EQ(again.editorState->layers()[0].source.fileURL,
                  inPackage(originalsKept ? "screen.mov" : "found again.mov"));
    }
}

// A project whose every reference names a file that is gone: each keeps its stored location (and a
// save writes it), the music is dropped, each file is told once with its folder, and "Locate…"
// re-links every kind, checked as media of that kind.
TEST_F(ProjectServiceTest, MissingReferencesKeepTheirLocationsAndEveryKindCanBeLocated) {
    const fs::path gone = "/nowhere/gone";
    const fs::path screenMovie = gone / "screen.mov";
    {
        auto editor = state_.editor();
        editor->setSuppressPreferencePersistence(true);
        VideoLayer layer;
        layer.name = "Display 1";
        layer.source.fileURL = screenMovie;
        editor->setLayers({layer});
        auto timeline = std::make_unique<Timeline>(5);
        Track screen;
        screen.name = "Screen";
        screen.sourceURL = screenMovie;  // the layer's movie, told once
        Track voice;
        voice.name = "Microphone";
        voice.type = Track::TrackType::voiceAudio;
        voice.sourceURL = gone / "voice.m4a";
        timeline->setTracks({screen, voice});
        editor->setTimeline(std::move(timeline));
        BackgroundSettings background;
        background.type = BackgroundSettings::BackgroundType::image;
        background.imageURL = gone / "bg.png";
        editor->setBackground(background);
        LogoOverlay logo;
        logo.imageURL = gone / "logo.png";
        editor->setLogoOverlay(logo);
        editor->setBackgroundMusicURL(gone / "music.m4a");
        ThumbnailSettings slide;
        slide.videoURL = gone / "intro.mov";
        editor->setThumbnailSettings(slide);
        editor->setCloserSettings(testing::closer(true, std::nullopt, gone / "closer.mov"));
        ProjectService::save(*editor, package(), std::nullopt);
    }
    LoadedProject opened = load(package());
    EditorState& editor = *opened.editorState;
    EXPECT_EQ(editor.layers().at(0).source.fileURL, screenMovie);
    EXPECT_EQ(editor.timeline().tracks().at(0).sourceURL, screenMovie);
    EXPECT_EQ(editor.timeline().tracks().at(1).sourceURL, gone / "voice.m4a");
    EXPECT_EQ(editor.background().imageURL, gone / "bg.png");
    EXPECT_EQ(editor.logoOverlay()->imageURL, gone / "logo.png");
    EXPECT_EQ(editor.thumbnailSettings().videoURL, gone / "intro.mov");
    EXPECT_EQ(editor.closerSettings().videoURL, gone / "closer.mov");
    EXPECT_FALSE(editor.backgroundMusicURL());  // missing music is dropped
    EXPECT_TRUE(editor.heldMedia().empty());
    std::vector<std::string> told;
    for (const MediaNotice& notice : opened.media) {
        EXPECT_EQ(notice.place, MediaPlace::missing);
        told.push_back(notice.file.string());
    }
    EXPECT_EQ(told, (std::vector<std::string>{screenMovie.string(), (gone / "voice.m4a").string(),
                                              (gone / "music.m4a").string(), (gone / "bg.png").string(),
                                              (gone / "logo.png").string(), (gone / "intro.mov").string(),
                                              (gone / "closer.mov").string()}));
    EXPECT_EQ(opened.media.at(0).owners(), (std::vector<std::string>{"Display 1", "Screen"}));

    // Written back as they were stored; the music has no path any more.
    ProjectService::save(editor, package(), std::nullopt);
    const ProjectFile written = readProjectPackage(package());
    EXPECT_EQ(written.layers.at(0).source.fileURL, screenMovie);
    EXPECT_EQ(written.background.imageURL, gone / "bg.png");
    EXPECT_EQ(written.logoOverlay->imageURL, gone / "logo.png");
    EXPECT_FALSE(written.backgroundMusicURL);

    const fs::path movie = recorded("found.mov", "movie");
    const fs::path picture = recorded("found.png", "picture");
    const fs::path sound = recorded("found.m4a", "sound");
    struct Case {
        std::size_t notice;
        fs::path wrong, right;
        std::string refusal;
        std::function<std::optional<fs::path>(const EditorState&)> field;
    };
    const Case cases[] = {
        {0, picture, movie,
         "\u201cfound.png\u201d is not a movie Zelvo can play. Choose the movie of \u201cDisplay 1\u201d.",
         [](const EditorState& e) { return e.timeline().tracks().at(0).sourceURL; }},
        {1, picture, sound,
         "\u201cfound.png\u201d is not a sound Zelvo can play. Choose the sound of \u201cMicrophone\u201d.",
         [](const EditorState& e) { return e.timeline().tracks().at(1).sourceURL; }},
        {2, picture, sound,
         "\u201cfound.png\u201d is not a sound Zelvo can play. Choose the sound of \u201cBackground "
         "Music\u201d.",
         [](const EditorState& e) { return e.backgroundMusicURL(); }},
        {3, movie, picture,
         "\u201cfound.mov\u201d is not a picture Zelvo can show. Choose the picture of \u201cBackground "
         "Image\u201d.",
         [](const EditorState& e) { return e.background().imageURL; }},
        {4, sound, picture,
         "\u201cfound.m4a\u201d is not a picture Zelvo can show. Choose the picture of \u201cLogo\u201d.",
         [](const EditorState& e) { return e.logoOverlay()->imageURL; }},
        {5, picture, movie,
         "\u201cfound.png\u201d is not a movie Zelvo can play. Choose the movie of \u201cOpening "
         "Slide\u201d.",
         [](const EditorState& e) { return e.thumbnailSettings().videoURL; }},
        {6, picture, movie,
         "\u201cfound.png\u201d is not a movie Zelvo can play. Choose the movie of \u201cClosing Clip\u201d.",
         [](const EditorState& e) { return e.closerSettings().videoURL; }},
    };
    const std::string storeBefore = state_.storeText();
    for (const Case& c : cases) {
        const MediaNotice& notice = opened.media.at(c.notice);
        SCOPED_TRACE(notice.file.string());
        const std::optional<fs::path> before = c.field(editor);
        EXPECT_EQ(ProjectService::relinkMedia(editor, notice, c.wrong), c.refusal);
        EXPECT_EQ(c.field(editor), before);
        EXPECT_EQ(ProjectService::relinkMedia(editor, notice, c.right), std::nullopt);
        EXPECT_EQ(c.field(editor), c.right);
    }
    EXPECT_EQ(editor.layers().at(0).source.fileURL, movie);  // with its video track
    // Locating media of this project stores nothing as the user's preferences.
    EXPECT_EQ(state_.storeText(), storeBefore);
}

// A received project naming the user's private files in every reference field: nothing of them is
// opened or read on opening, each is told once with its folder, a save copies none of them (and
// names them where they were), and they are used only once the user agrees.
TEST_F(ProjectServiceTest, EveryReferenceToAFileOutsideWaitsForTheUsersWord) {
    const fs::path home = root_ / "home";
    struct Field {
        const char* file;
        std::function<void(ProjectDocument&, const fs::path&)> set;
        std::function<std::optional<fs::path>(const EditorState&)> get;
        bool copied;
    };
    const Field fields[] = {
        {"layer.mov", [](ProjectDocument& d, const fs::path& p) { d.layers.at(0).source.fileURL = p; },
         [](const EditorState& e) { return e.layers().at(0).source.fileURL; }, true},
        {"voice.m4a", [](ProjectDocument& d, const fs::path& p) { d.timeline.tracks.at(0).sourceURL = p; },
         [](const EditorState& e) { return e.timeline().tracks().at(0).sourceURL; }, true},
        {"music.m4a", [](ProjectDocument& d, const fs::path& p) { d.backgroundMusicURL = p; },
         [](const EditorState& e) { return e.backgroundMusicURL(); }, true},
        {"background.png", [](ProjectDocument& d, const fs::path& p) { d.background.imageURL = p; },
         [](const EditorState& e) { return e.background().imageURL; }, true},
        {"logo.png", [](ProjectDocument& d, const fs::path& p) { d.logoOverlay->imageURL = p; },
         [](const EditorState& e) { return e.logoOverlay()->imageURL; }, true},
        {"opening.mov", [](ProjectDocument& d, const fs::path& p) { d.thumbnailSettings.videoURL = p; },
         [](const EditorState& e) { return e.thumbnailSettings().videoURL; }, false},
        {"closer.mov", [](ProjectDocument& d, const fs::path& p) { d.closerSettings.videoURL = p; },
         [](const EditorState& e) { return e.closerSettings().videoURL; }, false},
    };
    ProjectFile file;
    file.layers.resize(1);
    file.timeline.duration = 4;
    Track voice;
    voice.type = Track::TrackType::voiceAudio;
    file.timeline.tracks = {voice};
    file.logoOverlay.emplace();
    file.closerSettings.isEnabled = true;
    for (const Field& field : fields) {
        testing::writeMedia(home / field.file, "private");
        fs::permissions(home / field.file, fs::perms::owner_read | fs::perms::owner_write);
        field.set(file, home / field.file);
    }
    ProjectPackageWriter(package()).commit(file);

    // Watched: no file of the folder is opened while the project opens.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, home.c_str(), IN_OPEN | IN_ACCESS), 0);
    LoadedProject opened = load(package());
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file outside was opened";
    ::close(watch);

    EditorState& editor = *opened.editorState;
    ASSERT_EQ(opened.media.size(), std::size(fields));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].file);
        EXPECT_FALSE(fields[i].get(editor));
        EXPECT_EQ(opened.media[i].place, MediaPlace::outside);
        EXPECT_EQ(opened.media[i].file, home / fields[i].file);
    }
    EXPECT_NE(
        mediaNoticeText(opened.media).find("\u201ccloser.mov\u201d in " + home.string() + " (Closing Clip)"),
        std::string::npos);

    ProjectService::save(editor, package(), std::nullopt);
    EXPECT_EQ(entriesOf(package() + "/media"), 0);
    const ProjectFile written = readProjectPackage(package());
    EXPECT_EQ(written.closerSettings.videoURL, home / "closer.mov");
    EXPECT_EQ(written.backgroundMusicURL, home / "music.m4a");

    EXPECT_TRUE(ProjectService::useOutsideMedia(editor, opened.media).empty());
    EXPECT_TRUE(opened.media.empty());
    EXPECT_TRUE(editor.heldMedia().empty());
    ProjectService::save(editor, package(), std::nullopt);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.file);
        EXPECT_EQ(field.get(editor), home / field.file);
        EXPECT_EQ(fs::exists(inPackage(field.file)), field.copied);
    }
}

TEST_F(ProjectServiceTest, AFailedSaveLeavesTheOldPackageAsItWas) {
    auto editor = fullProject();
    ProjectService::save(*editor, package(), std::nullopt);
    const std::string before = readFile(package() + "/project.json");

    // A medium that cannot be copied whole (here: past the largest file this process may write).
    VideoLayer big;
    big.source.fileURL = recorded("big.mov", std::string(256 * 1024, 'x'));
    auto layers = editor->layers();
    layers.push_back(big);
    editor->setLayers(layers);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(ProjectService::save(*editor, package(), std::nullopt), Error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);

    // A record that cannot be written.
    editor->setBackgroundMusicVolume(std::numeric_limits<double>::infinity());
    EXPECT_THROW(ProjectService::save(*editor, package(), std::nullopt), EncodingError);

    EXPECT_EQ(readFile(package() + "/project.json"), before);
    EXPECT_EQ(entriesOf(package() + "/media"), 6);
    EXPECT_FALSE(fs::exists(package() + "/media/big.mov"));
    EXPECT_EQ(entriesOf(root_), 2);
}

TEST_F(ProjectServiceTest, AnOrdinaryFolderIsNeverReplaced) {
    writeFile(root_ / "Photos.orvana" / "holiday.jpg", "sun");
    try {
        ProjectService::save(*fullProject(), package("Photos.orvana"), std::nullopt);
        ADD_FAILURE() << "saved over a folder";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(),
                  "\"Photos.orvana\" is a folder that is not a project package; it was not replaced.");
    }
    EXPECT_EQ(readFile(root_ / "Photos.orvana" / "holiday.jpg"), "sun");
    EXPECT_EQ(entriesOf(root_ / "Photos.orvana"), 1);

    // A package, an empty folder or a location written with a trailing slash are fine.
    fs::create_directories(root_ / "Empty.orvana");
    ProjectService::save(*fullProject(), package("Empty.orvana"), std::nullopt);
    ProjectService::save(*fullProject(), package("Empty.orvana") + "/", std::nullopt);
    EXPECT_TRUE(fs::exists(package("Empty.orvana") + "/project.json"));
    EXPECT_EQ(entriesOf(root_), 3);
}

// As another writer of the format would make it: keys in any order, media found by the map, by
// file name, or not at all.
TEST_F(ProjectServiceTest, AHandWrittenPackageOpensWithTheExpectedValues) {
    const fs::path hand = root_ / "Hand.orvana";
    testing::writeMedia(hand / "media" / "screen.mov", "screen");
    testing::writeMedia(hand / "media" / "mic.m4a", "mic");
    testing::writeMedia(hand / "media" / "bg.png", "bg");
    testing::writeMedia(hand / "media" / "tune.m4a", "tune");
    testing::writeMedia(root_ / "Music" / "theme.m4a", "theme");
    const std::string musicPath = (root_ / "Music" / "theme.m4a").string();
    writeFile(hand / "project.json", R"({
  "version": 3,
  "unknownKey": {"a": 1},
  "backgroundMusicPath": ")" + musicPath +
                                         R"(",
  "backgroundMusicVolume": 0.6,
  "showCaptions": null,
  "cursorSettings": {"cameraCursorEnabled": true, "scale": 1.5},
  "exportResolution": {"height": 1080, "width": 1920},
  "layers": [
    {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "Display 1",
     "source": {"id": "C56A4180-65AA-42EC-A945-5FD21DEC0538", "type": "screen", "displayName": "Display 1",
                "fileURL": "file:///home/ada/Videos/screen.mov", "nativeSize": [2560, 1600],
                "isDeviceRecording": false},
     "isVisible": true, "isMuted": false, "position": [0.5, 0.5], "size": [1, 1], "rotation": 0,
     "skewX": 0, "skewY": 0, "anchorPoint": [0.5, 0.5], "cornerRadius": 0, "padding": 0, "opacity": 1,
     "mask": {"none": {}}, "colorCorrection": {"brightness": 0, "contrast": 1, "saturation": 1, "hue": 0,
       "temperature": 6500, "tint": 0, "highlights": 1, "shadows": 0, "sharpness": 0, "vignetteIntensity": 0},
     "effects": [], "resizeMode": "Resize", "mirrorHorizontally": false,
     "beautyFilter": {"isEnabled": false, "preset": "Natural"},
     "chromaKey": {"isEnabled": false, "color": {"red": 0, "green": 1, "blue": 0, "alpha": 1},
                   "threshold": 0.4, "softness": 0.15, "spillSuppression": 0.6},
     "shadow": {"isEnabled": false}, "border": {"isEnabled": false}, "trimStart": 0,
     "entranceAnimation": {"isEnabled": false, "type": "Fade", "duration": 0.5, "delay": 0, "easing": "Linear"},
     "exitAnimation": {"isEnabled": false, "type": "Fade", "duration": 0.5, "delay": 0, "easing": "Linear"}},
    {"id": "2B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "Camera",
     "source": {"id": "D56A4180-65AA-42EC-A945-5FD21DEC0538", "type": "camera", "displayName": "Camera",
                "fileURL": "file:///home/ada/Videos/gone.mov", "nativeSize": [1280, 720],
                "isDeviceRecording": false},
     "isVisible": false, "isMuted": false, "position": [0.85, 0.8], "size": [0.25, 0.25], "rotation": 0,
     "skewX": 0, "skewY": 0, "anchorPoint": [0.5, 0.5], "cornerRadius": 1, "padding": 0, "opacity": 1,
     "mask": {"circle": {}}, "colorCorrection": {"brightness": 0, "contrast": 1, "saturation": 1, "hue": 0,
       "temperature": 6500, "tint": 0, "highlights": 1, "shadows": 0, "sharpness": 0, "vignetteIntensity": 0},
     "effects": [], "resizeMode": "Crop", "mirrorHorizontally": true,
     "beautyFilter": {"isEnabled": false, "preset": "Natural"},
     "chromaKey": {"isEnabled": false, "color": {"red": 0, "green": 1, "blue": 0, "alpha": 1},
                   "threshold": 0.4, "softness": 0.15, "spillSuppression": 0.6},
     "shadow": {"isEnabled": false}, "border": {"isEnabled": false}, "trimStart": 0,
     "entranceAnimation": {"isEnabled": false, "type": "Fade", "duration": 0.5, "delay": 0, "easing": "Linear"},
     "exitAnimation": {"isEnabled": false, "type": "Fade", "duration": 0.5, "delay": 0, "easing": "Linear"}}
  ],
  "timeline": {"duration": 10, "playhead": 0, "inPoint": 0, "outPoint": 10, "markers": [],
    "cursorEvents": [], "keyEvents": [], "drawingStrokes": [], "touchGestures": [],
    "tracks": [{"id": "5D2E1F3A-0000-4000-8000-000000000003", "name": "Microphone", "type": "Voice",
      "clips": [], "isMuted": false, "isSolo": false, "volume": 1, "height": 36,
      "sourceURL": "file:///home/ada/Videos/mic.m4a"}]},
  "background": {"type": "Image", "color": {"red": 0, "green": 0, "blue": 0, "alpha": 1},
    "gradientColors": [], "imageURL": "file:///home/ada/Pictures/bg.png", "backgroundBlur": 4,
    "contentPadding": 0.05, "contentCornerRadius": 10, "contentShadowOpacity": 0.5, "contentShadowRadius": 20},
  "thumbnailSettings": {"isEnabled": true, "mode": "Image", "stillDuration": 3},
  "viewKeyframes": [
    {"id": "6D2E1F3A-0000-4000-8000-000000000001", "time": 4, "name": "B", "layerStates": [],
     "transitionDuration": 0.5, "easing": "Linear"},
    {"id": "6D2E1F3A-0000-4000-8000-000000000002", "time": 2, "name": "A", "layerStates": [],
     "transitionDuration": 0.5, "easing": "Spring"}],
  "mediaFiles": {"/home/ada/Videos/screen.mov": "media/screen.mov",
                 "/home/ada/Videos/mic.m4a": "media/mic.m4a",
                 "/home/ada/Videos/tune.m4a": "media/tune.m4a",
                 "/home/ada/Videos/gone.mov": "media/gone.mov"}
})");
    const LoadedProject loaded = load(hand.string());
    const EditorState& editor = *loaded.editorState;
    const auto copy = [&](const char* name) { return hand / "media" / name; };

    ASSERT_EQ(editor.layers().size(), 2u);
    EXPECT_EQ(editor.layers()[0].source.fileURL, copy("screen.mov"));                   // by the map
    EXPECT_EQ(editor.layers()[1].source.fileURL, fs::path("/home/ada/Videos/gone.mov"));  // as stored
    EXPECT_TRUE(editor.layers()[1].isVisible);  // shown as the camera cursor's bubble
    EXPECT_EQ(editor.layers()[1].mask.kind, MaskShape::Kind::circle);
    EXPECT_EQ(editor.timeline().tracks()[0].sourceURL, copy("mic.m4a"));
    EXPECT_EQ(editor.background().imageURL, copy("bg.png"));  // by its name among the copies
    EXPECT_DOUBLE_EQ(editor.background().contentPadding, 0.05);
    EXPECT_DOUBLE_EQ(editor.cursorSettings().scale, 1.5);
    EXPECT_EQ(editor.animationSettings(), AnimationSettings{});
    // Music whose copy never reached the package waits for the user's word.
    EXPECT_FALSE(editor.backgroundMusicURL());
    ASSERT_EQ(loaded.media.size(), 2u);
    EXPECT_EQ(loaded.media[1].place, MediaPlace::outside);
    EXPECT_EQ(loaded.media[1].file, fs::path(musicPath));
    EXPECT_DOUBLE_EQ(editor.backgroundMusicVolume(), 0.6);
    EXPECT_TRUE(editor.showCaptions());
    ASSERT_EQ(editor.cachedSortedKeyframes().size(), 2u);
    EXPECT_EQ(editor.cachedSortedKeyframes()[0].name, "A");
    ASSERT_FALSE(editor.timeline().tracks().empty());
    EXPECT_EQ(editor.timeline().tracks().back().type, Track::TrackType::overlays);
    ASSERT_EQ(editor.timeline().tracks().back().clips.size(), 1u);
    EXPECT_DOUBLE_EQ(editor.timeline().tracks().back().clips[0].duration, 3);
    EXPECT_EQ(loaded.exportResolution, (VideoResolution{1920, 1080}));
}

// A package whose layer, audio track, background, logo and music all name `location`, as a received
// project would: written by a save of locations that name nothing, then pointed at `location`.
void writeProjectNaming(std::unique_ptr<EditorState> editor, const std::string& at, const fs::path& location) {
    editor->setSuppressPreferencePersistence(true);
    const std::string placeholder = "/nowhere/placeholder.file";
    VideoLayer layer;
    layer.name = "Display";
    layer.source.fileURL = std::filesystem::path(placeholder);
    editor->setLayers({layer});
    auto timeline = std::make_unique<Timeline>(5);
    Track voice;
    voice.type = Track::TrackType::voiceAudio;
    voice.sourceURL = std::filesystem::path(placeholder);
    Track screen;
    screen.type = Track::TrackType::screenVideo;
    screen.sourceURL = std::filesystem::path(placeholder);
    timeline->setTracks({voice, screen});
    editor->setTimeline(std::move(timeline));
    BackgroundSettings background;
    background.type = BackgroundSettings::BackgroundType::image;
    background.imageURL = std::filesystem::path(placeholder);
    editor->setBackground(background);
    LogoOverlay logo;
    logo.imageURL = std::filesystem::path(placeholder);
    editor->setLogoOverlay(logo);
    editor->setBackgroundMusicURL(std::filesystem::path(placeholder));
    ProjectService::save(*editor, at, std::nullopt);
    // The file writes each "/" as "\/".
    const auto escaped = [](std::string path) {
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 2))
            path.replace(slash, 1, "\\/");
        return path;
    };
    std::string text = readFile(at + "/project.json");
    const std::string from = escaped(placeholder);
    const std::string to = escaped(location.string());
    for (auto found = text.find(from); found != std::string::npos; found = text.find(from, found + to.size()))
        text.replace(found, from.size(), to);
    ASSERT_EQ(text.find("placeholder"), std::string::npos);
    writeFile(at + "/project.json", text);
}

// A location read from a project is used only once it is a file that opens as the media its field
// needs: a file outside waits for the user's word and is checked then, field by field; links, pipes
// and the like are held as missing; a file that is gone keeps its location.
TEST_F(ProjectServiceTest, LocationsAreLinkedOnlyToMediaOfTheirFieldsKind) {
    const fs::path outside = root_ / "outside";
    testing::writeMedia(outside / "movie.mov", "");
    testing::writeMedia(outside / "picture.png", "");
    testing::writeMedia(outside / "tone.wav", "");
    writeFile(outside / "notes.txt", "private");
    ASSERT_EQ(::mkfifo((outside / "pipe.mov").c_str(), 0600), 0);
    testing::writeMedia(root_ / "private" / "own.mov", "");
    fs::permissions(root_ / "private" / "own.mov", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(root_ / "private" / "own.mov", outside / "link.mov");

    struct Case {
        const char* file;
        MediaPlace told;
        bool layer, track, videoTrack, background, logo, music;  // linked in each field once agreed
    };
    // A video track names its layer's movie, which holds no sound here.
    const Case cases[] = {
        {"movie.mov", MediaPlace::outside, true, false, true, false, false, false},
        {"picture.png", MediaPlace::outside, false, false, false, true, true, false},
        {"tone.wav", MediaPlace::outside, false, true, false, false, false, true},
        {"notes.txt", MediaPlace::outside, false, false, false, false, false, false},
        {"pipe.mov", MediaPlace::missing, false, false, false, false, false, false},
        {"link.mov", MediaPlace::missing, false, false, false, false, false, false},
        {"gone.mov", MediaPlace::missing, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string at = package(std::string(c.file) + ".orvana");
        const fs::path original = outside / c.file;
        writeProjectNaming(state_.editor(), at, original);
        LoadedProject loaded = load(at);
        EditorState& editor = *loaded.editorState;
        ASSERT_EQ(loaded.media.size(), 1u);
        EXPECT_EQ(loaded.media[0].place, c.told);
        EXPECT_EQ(loaded.media[0].file, original);
        EXPECT_EQ(loaded.media[0].uses.size(), 6u);
        const bool gone = !fs::exists(fs::symlink_status(original));
        // Nothing is used before the user agrees; what is gone keeps its location (but the music).
        EXPECT_EQ(editor.layers().at(0).source.fileURL, gone ? std::optional(original) : std::nullopt);
        EXPECT_FALSE(editor.backgroundMusicURL());
        const std::vector<std::string> refusals = ProjectService::useOutsideMedia(editor, loaded.media);
        const auto expect = [&](const std::optional<std::filesystem::path>& location, bool linked,
                                const char* field) {
            if (!gone) {
                EXPECT_EQ(location, linked ? std::optional(original) : std::nullopt) << field;
            }
        };
        expect(editor.layers().at(0).source.fileURL, c.layer, "layer");
        expect(editor.timeline().tracks().at(0).sourceURL, c.track, "audio track");
        expect(editor.timeline().tracks().at(1).sourceURL, c.videoTrack, "video track");
        expect(editor.background().imageURL, c.background, "background");
        ASSERT_TRUE(editor.logoOverlay());
        expect(editor.logoOverlay()->imageURL, c.logo, "logo");
        expect(editor.backgroundMusicURL(), c.music, "music");
        const int linked = c.layer + c.track + c.videoTrack + c.background + c.logo + c.music;
        if (c.told == MediaPlace::outside) {
            EXPECT_EQ(refusals.size(), 6u - static_cast<std::size_t>(linked));
        }
        // What was refused is left for the user to locate; a save still names it where it was.
        EXPECT_EQ(loaded.media.empty(), linked == 6);
        ProjectService::save(editor, at, std::nullopt);
        const ProjectFile written = readProjectPackage(at);
        EXPECT_EQ(written.layers.at(0).source.fileURL, original);
        EXPECT_EQ(written.background.imageURL, original);
    }
}

// A received project pointing at the user's private files: opening and saving it copies none of
// them into the package, and nothing of them is read.
TEST_F(ProjectServiceTest, PrivateFilesNamedByAReceivedProjectAreNeverCopiedIn) {
    const fs::path secret = root_ / "home" / "id_ed25519";
    writeFile(secret, "-----BEGIN OPENSSH PRIVATE KEY-----");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    writeProjectNaming(state_.editor(), package(), secret);

    const LoadedProject opened = load(package());
    EXPECT_FALSE(opened.editorState->layers().at(0).source.fileURL);
    ProjectService::save(*opened.editorState, package(), std::nullopt);
    EXPECT_EQ(entriesOf(package() + "/media"), 0);
}

// The program's own takes are used as they are and copied in by the next save, without a question.
TEST_F(ProjectServiceTest, TheProgramsOwnTakesAreUsedWithoutAsking) {
    const fs::path takes = root_ / "takes";
    const PrivateFolders own(PrivateFolderRoots{root_ / "tmp", root_ / "support", root_ / "logs", takes});
    const fs::path take = takes / "session-1" / "screen.mov";
    testing::writeMedia(take, "take");
    writeProjectNaming(state_.editor(), package(), take);
    const LoadedProject opened = ProjectService::load(package(), state_.preferences(), {}, &own);
    EXPECT_EQ(opened.editorState->layers().at(0).source.fileURL, take);
    ASSERT_EQ(opened.media.size(), 1u);  // a movie is no picture, sound or music: those are told
    EXPECT_EQ(opened.media[0].place, MediaPlace::missing);
    ProjectService::save(*opened.editorState, package(), std::nullopt);
    EXPECT_TRUE(fs::exists(inPackage("screen.mov")));
}

// A package whose media folder is, or holds, a link out of it is damaged: it is refused on open,
// so that "<package>/media/<name>" can never reach the user's other files.
TEST_F(ProjectServiceTest, APackageWhoseMediaLeadOutOfItIsRefused) {
    const fs::path privateFolder = root_ / "home" / ".ssh";
    writeFile(privateFolder / "screen.mov", "-----BEGIN OPENSSH PRIVATE KEY-----");
    writeFile(privateFolder / "bg.png", "password=hunter2");
    for (const char* name : {"screen.mov", "bg.png"})
        fs::permissions(privateFolder / name, fs::perms::owner_read | fs::perms::owner_write);

    struct Case {
        const char* what;
        std::function<void(const fs::path& media)> make;
        bool opens;
    };
    const Case cases[] = {
        {"media is a link to another folder", [&](const fs::path& m) { fs::create_directory_symlink(privateFolder, m); },
         false},
        {"media is a file", [&](const fs::path& m) { writeFile(m, "x"); }, false},
        {"media holds an absolute link",
         [&](const fs::path& m) {
             fs::create_directories(m);
             fs::create_symlink(privateFolder / "screen.mov", m / "screen.mov");
         },
         false},
        {"media holds a link climbing out",
         [&](const fs::path& m) {
             fs::create_directories(m);
             fs::create_symlink("../../home/.ssh/bg.png", m / "bg.png");
         },
         false},
        {"media holds a link to another copy in it",
         [&](const fs::path& m) {
             testing::writeMedia(m / "take.mov", "take");
             fs::create_symlink("take.mov", m / "screen.mov");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = root_ / "Received.orvana";
        fs::remove_all(at);
        writeProjectNaming(state_.editor(), at.string(), "/home/ada/screen.mov");
        fs::remove_all(at / "media");
        c.make(at / "media");
        if (c.opens) {
            EXPECT_NO_THROW(load(at.string()));
            continue;
        }
        try {
            load(at.string());
            ADD_FAILURE() << "opened";
        } catch (const ProjectError& e) {
            // project.json is there and sound: the words say what is wrong with the package.
            EXPECT_EQ(e.description(),
                      "The project's media folder leads outside the project, so the project was not opened.");
        }
    }
}

// A save copies only what opens as its field's media, and reaches a location inside the package
// it replaces from that package itself: a media folder swapped for a link after the open brings
// nothing in.
TEST_F(ProjectServiceTest, ASaveCopiesOnlyMediaOfTheFieldsKindAndNeverThroughALink) {
    const fs::path privateFolder = root_ / "home" / "private";
    writeFile(privateFolder / "notes.mov", "not a movie");
    testing::writeMedia(privateFolder / "clip.mov", "clip");
    testing::writeMedia(privateFolder / "logo.png", "logo");
    {
        auto editor = state_.editor();
        editor->setSuppressPreferencePersistence(true);
        VideoLayer text;
        text.name = "Text";
        text.source.fileURL = privateFolder / "notes.mov";
        editor->setLayers({text});
        BackgroundSettings background;
        background.type = BackgroundSettings::BackgroundType::image;
        background.imageURL = privateFolder / "clip.mov";  // a movie where a picture belongs
        editor->setBackground(background);
        LogoOverlay logo;
        logo.imageURL = privateFolder / "logo.png";
        editor->setLogoOverlay(logo);
        ProjectService::save(*editor, package(), std::nullopt);
    }
    EXPECT_EQ(entriesOf(package() + "/media"), 1);
    EXPECT_TRUE(fs::exists(inPackage("logo.png")));

    ProjectService::save(*fullProject(), package(), std::nullopt);
    const LoadedProject opened = load(package());
    ASSERT_EQ(opened.editorState->layers().at(0).source.fileURL, inPackage("screen.mov"));
    for (const char* name : {"screen.mov", "camera.mov", "bg.png"}) {
        writeFile(privateFolder / name, "secret");
        fs::permissions(privateFolder / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    fs::remove_all(package() + "/media");
    fs::create_directory_symlink(privateFolder, package() + "/media");
    fs::remove_all(root_ / "rec");
    ProjectService::save(*opened.editorState, package(), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(package() + "/media"));
    EXPECT_EQ(entriesOf(package() + "/media"), 0);
}

TEST_F(ProjectServiceTest, MusicWithoutAPathIsTheOneCopyNothingElseUses) {
    const fs::path hand = root_ / "Old.orvana";
    testing::writeMedia(hand / "media" / "tune.m4a", "tune");
    writeFile(hand / "project.json", R"({"mediaFiles": {"/home/ada/tune.m4a": "media/tune.m4a"}})");
    EXPECT_EQ(load(hand.string()).editorState->backgroundMusicURL(), hand / "media" / "tune.m4a");
}

TEST_F(ProjectServiceTest, DamagedPackagesGiveTheirErrorAndChangeNothing) {
    const std::string storeBefore = state_.storeText();
    const fs::path bad = root_ / "Bad.orvana";
    struct Case {
        const char* what;
        std::optional<std::string> projectJson;  // nothing: no file
        std::string expected;
    };
    const Case cases[] = {
        {"no project.json", std::nullopt, "The project file is missing or corrupt."},
        {"truncated", R"({"version": 3, "layers": [{"id": )", ""},
        {"wrong type", R"({"layers": "x"})", ""},
        {"hostile background", R"({"background": {"type": "Image"}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bad);
        fs::create_directories(bad);
        if (c.projectJson) writeFile(bad / "project.json", *c.projectJson);
        try {
            load(bad.string());
            ADD_FAILURE() << "opened";
        } catch (const ProjectError& e) {
            EXPECT_EQ(e.description(), c.expected);
        } catch (const DecodingError& e) {
            EXPECT_TRUE(c.expected.empty()) << e.description();
            EXPECT_FALSE(e.description().empty());
        }
        if (c.projectJson) {
            EXPECT_EQ(readFile(bad / "project.json"), *c.projectJson);
        }
    }
    EXPECT_EQ(state_.storeText(), storeBefore);
}

TEST_F(ProjectServiceTest, PanelsAskForTheirLocationAndCancellingDoesNothing) {
    auto editor = fullProject();
    testing::FakeFilePanels panels;
    EXPECT_FALSE(finish(ProjectService::saveWithPanel(panels, *editor, std::nullopt)));
    ASSERT_EQ(panels.saveRequests.size(), 1u);
    EXPECT_EQ(panels.saveRequests[0].title, "Save Zelvo Project");
    EXPECT_EQ(panels.saveRequests[0].extension, "orvana");
    EXPECT_TRUE(panels.saveRequests[0].proposedName.starts_with("Zelvo "));
    EXPECT_EQ(entriesOf(root_), 1);

    panels.answer = (root_ / "Chosen").string();
    EXPECT_EQ(finish(ProjectService::saveWithPanel(panels, *editor, std::nullopt)), package("Chosen.orvana"));
    EXPECT_TRUE(fs::exists(package("Chosen.orvana") + "/project.json"));

    panels.answer = package("Chosen.orvana");
    const auto opened = finish(ProjectService::loadWithPanel(panels, state_.preferences()));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->location, package("Chosen.orvana"));
    EXPECT_EQ(opened->editorState->layers().size(), 2u);
    EXPECT_EQ(panels.openRequests.at(0).title, "Open Zelvo Project");
    panels.answer.reset();
    EXPECT_FALSE(finish(ProjectService::loadWithPanel(panels, state_.preferences())));

    panels.answer = package("Missing.orvana");
    EXPECT_THROW(finish(ProjectService::loadWithPanel(panels, state_.preferences())), ProjectError);
}

TEST(ProjectServiceName, ProposesTheLocalDateAndTime) {
    EXPECT_EQ(ProjectService::proposedFileName(QDateTime(QDate(2026, 12, 14), QTime(17, 5, 42))),
              "Zelvo 2026-12-14 17-05.orvana");
}

}  // namespace
}  // namespace zelvo
