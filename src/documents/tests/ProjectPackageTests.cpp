#include <gtest/gtest.h>

#include <filesystem>

#include "documents/ProjectPackage.h"
#include "documents/tests/TempFolder.h"

namespace zelvo {
namespace {

namespace fs = std::filesystem;

using testing::readText;
using testing::writeText;

class ProjectPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path;
        fs::create_directories(root_ / "rec" / "other");
    }

    std::string media(const std::string& name, const std::string& content) {
        writeText(root_ / "rec" / name, content);
        return (root_ / "rec" / name).string();
    }
    std::string package() const { return (root_ / "Demo.orvana").string(); }

    testing::TempFolder temp_;
    fs::path root_;
};

TEST(UniqueFilename, NumbersNamesAlreadyTaken) {
    MediaMap map{
        {"/a/clip.mov", "media/clip.mov"}, {"/a/notes", "media/notes"}, {"/a/a.b.mov", "media/a.b.mov"}};
    EXPECT_EQ(uniqueFilename("/b/clip.mov", map), "clip_2.mov");
    EXPECT_EQ(uniqueFilename("/b/notes", map), "notes_2");
    EXPECT_EQ(uniqueFilename("/b/a.b.mov", map), "a.b_2.mov");
    EXPECT_EQ(uniqueFilename("/b/new.mov", map), "new.mov");
    map["/b/clip.mov"] = "media/clip_2.mov";
    EXPECT_EQ(uniqueFilename("/c/clip.mov", map), "clip_3.mov");
}

TEST_F(ProjectPackageTest, SavesAndReopensEveryFieldAndEveryKindOfMedia) {
    ProjectFile file;
    VideoLayer screen;
    screen.name = "Screen";
    screen.source.fileURL = std::filesystem::path(media("screen.mov", "screen"));
    VideoLayer camera;
    camera.source.type = CapturedSourceType::camera;
    camera.source.fileURL = std::filesystem::path(media("camera.mov", "camera"));
    file.layers = {screen, camera};
    Track voice;
    voice.type = Track::TrackType::voiceAudio;
    voice.sourceURL = std::filesystem::path(media("voice.m4a", "voice"));
    file.timeline.tracks = {voice};
    file.timeline.duration = 12.5;
    file.backgroundMusicURL = std::filesystem::path(media("music.m4a", "music"));
    file.background.type = BackgroundSettings::BackgroundType::image;
    file.background.imageURL = std::filesystem::path(media("bg.png", "bg"));
    file.logoOverlay = LogoOverlay{};
    file.logoOverlay->imageURL = std::filesystem::path(media("logo.png", "logo"));
    file.cursorSettings.scale = 2;
    file.animationSettings.motionBlur = 0.7;
    file.audioSettings.stereoMode = true;
    file.transcriptionSegments.emplace_back();
    file.backgroundMusicVolume = 0.5;
    file.exportResolution = VideoResolution{1280, 720};
    file.originalRecordingResolution = VideoResolution{2560, 1600};
    file.viewKeyframes.emplace_back();
    file.touchSettings.size = 44;
    file.backgroundMusicTrimStart = 1;
    file.backgroundMusicTrimEnd = 2;
    file.showCaptions = false;

    {
        ProjectPackageWriter writer(package());
        for (const auto& layer : file.layers) writer.copyMediaUrl(layer.source.fileURL);
        for (const auto& track : file.timeline.tracks) writer.copyMediaUrl(track.sourceURL);
        writer.copyMediaPath(*file.backgroundMusicURL);
        writer.copyMediaUrl(file.background.imageURL);
        writer.copyMediaUrl(file.logoOverlay->imageURL);
        file.mediaFiles = writer.mediaFiles();
        writer.commit(file);
    }
    EXPECT_EQ(file.mediaFiles.size(), 6u);
    EXPECT_EQ(file.mediaFiles.at((root_ / "rec/screen.mov").string()), "media/screen.mov");
    EXPECT_EQ(readText(root_ / "Demo.orvana/media/logo.png"), "logo");

    const ProjectFile back = readProjectPackage(package());
    EXPECT_EQ(toJson(back), toJson(file));
    // References stay as they were at save time.
    EXPECT_EQ(back.layers[0].source.fileURL, screen.source.fileURL);

    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
    EXPECT_EQ(entries, 2);  // rec and the package: no staging left behind

    // Moved to another machine: the originals are gone, the copies are found.
    fs::remove_all(root_ / "rec");
    const auto opened = PackageFolder::open(package());
    const MediaLinks links(*opened, back.mediaFiles);
    EXPECT_EQ(links.resolve(back.layers[1].source.fileURL),
              std::filesystem::path(package() + "/media/camera.mov"));
    EXPECT_EQ(links.byStoredPath(back.backgroundMusicURL->string()),
              std::filesystem::path(package() + "/media/music.m4a"));
}

TEST_F(ProjectPackageTest, SavingAgainKeepsCarriedOverMediaAndReplacesTheRest) {
    const std::string clip = media("clip.mov", "first");
    const std::string other = media("other/clip.mov", "second");
    {
        ProjectPackageWriter writer(package());
        writer.copyMediaPath(clip);
        writer.copyMediaPath(other);
        ProjectFile file;
        file.mediaFiles = writer.mediaFiles();
        writer.commit(file);
    }
    EXPECT_EQ(readText(root_ / "Demo.orvana/media/clip_2.mov"), "second");
    writeText(root_ / "Demo.orvana/stale.txt", "old");

    // Second save: the first clip is unchanged and found as its carried-over copy; the other is gone
    // but its copy of the same name is kept.
    fs::remove(other);
    ProjectPackageWriter writer(package());
    writer.copyMediaPath(clip);
    writer.copyMediaPath(media("fresh.mov", "fresh"));
    writer.copyMediaPath((root_ / "rec/gone.mov").string());
    ProjectFile file;
    file.mediaFiles = writer.mediaFiles();
    EXPECT_EQ(file.mediaFiles,
              (MediaMap{{clip, "media/clip.mov"}, {(root_ / "rec/fresh.mov").string(), "media/fresh.mov"}}));
    EXPECT_EQ(readText(root_ / "Demo.orvana/project.json").empty(), false);  // untouched until commit
    writer.commit(file);
    EXPECT_EQ(readText(root_ / "Demo.orvana/media/clip.mov"), "first");
    EXPECT_EQ(readText(root_ / "Demo.orvana/media/clip_2.mov"), "second");
    EXPECT_FALSE(fs::exists(root_ / "Demo.orvana/stale.txt"));
}

TEST_F(ProjectPackageTest, ADifferentFileOfACarriedOverNameGetsTheNextName) {
    const std::string clip = media("clip.mov", "first");
    {
        ProjectPackageWriter writer(package());
        writer.copyMediaPath(clip);
        writer.commit(ProjectFile{});
    }
    writeText(clip, "a new recording");
    ProjectPackageWriter writer(package());
    writer.copyMediaPath(clip);
    EXPECT_EQ(writer.mediaFiles().at(clip), "media/clip_2.mov");
}

TEST_F(ProjectPackageTest, AFailedSaveLeavesTheOldPackageAndNoStaging) {
    {
        ProjectPackageWriter writer(package());
        writer.copyMediaPath(media("clip.mov", "first"));
        writer.commit(ProjectFile{});
    }
    const std::string before = readText(root_ / "Demo.orvana/project.json");
    {
        ProjectPackageWriter writer(package());
        ProjectFile bad;
        bad.backgroundMusicVolume = std::numeric_limits<double>::quiet_NaN();
        EXPECT_THROW(writer.commit(bad), EncodingError);
    }
    EXPECT_EQ(readText(root_ / "Demo.orvana/project.json"), before);
    EXPECT_EQ(readText(root_ / "Demo.orvana/media/clip.mov"), "first");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(ProjectPackageTest, DamagedPackagesGiveTheirErrorAndChangeNothing) {
    auto expectMissing = [&](const char* what) {
        try {
            readProjectPackage(package());
            ADD_FAILURE() << what;
        } catch (const ProjectError& e) {
            EXPECT_EQ(e.description(), "The project file is missing or corrupt.") << what;
        }
    };
    expectMissing("no package");
    fs::create_directory(package());
    expectMissing("no project.json");
    fs::create_directory(package() + "/project.json");
    expectMissing("project.json is a folder");
    fs::remove(package() + "/project.json");
    writeText(root_ / "elsewhere.json", "{}");
    fs::create_symlink(root_ / "elsewhere.json", package() + "/project.json");
    expectMissing("project.json leads out of the package");
    fs::remove(package() + "/project.json");

    writeText(package() + "/project.json", R"({"version": 3, "layers": [)");
    EXPECT_THROW(readProjectPackage(package()), DecodingError);
    writeText(package() + "/project.json", R"({"layers": "x"})");
    EXPECT_THROW(readProjectPackage(package()), DecodingError);
    EXPECT_EQ(readText(package() + "/project.json"), R"({"layers": "x"})");
}

TEST_F(ProjectPackageTest, PartialTouchSettingsOpenWithTheirDefaults) {
    fs::create_directory(package());
    writeText(package() + "/project.json",
              R"({"version": 3, "touchSettings": {"isVisible": false, "color": null, "size": null}})");
    const ProjectFile file = readProjectPackage(package());
    TouchVisualizationSettings expected;
    expected.isVisible = false;
    EXPECT_EQ(file.touchSettings, expected);
}

TEST_F(ProjectPackageTest, HostileMediaMapEntriesFindNothingOutside) {
    fs::create_directories(package() + "/media");
    writeText(package() + "/media/ok.mov", "ok");
    writeText(root_ / "secret.mov", "secret");
    fs::create_symlink(root_ / "secret.mov", package() + "/media/link.mov");
    const MediaMap map{{"/a/ok.mov", "media/ok.mov"},
                       {"/a/up.mov", "../secret.mov"},
                       {"/a/abs.mov", (root_ / "secret.mov").string()},
                       {"/a/link.mov", "media/link.mov"}};
    const auto opened = PackageFolder::open(package());
    const MediaLinks links(*opened, map);
    EXPECT_EQ(links.resolve(std::filesystem::path("/a/ok.mov")),
              std::filesystem::path(package() + "/media/ok.mov"));
    EXPECT_EQ(links.resolve(std::filesystem::path("/elsewhere/ok.mov")),
              std::filesystem::path(package() + "/media/ok.mov"));
    for (const char* stored : {"/a/up.mov", "/a/abs.mov", "/a/link.mov", "/a/secret.mov"})
        EXPECT_FALSE(links.resolve(std::filesystem::path(stored))) << stored;
    EXPECT_FALSE(links.resolve(std::nullopt));
}

TEST_F(ProjectPackageTest, MusicWithoutAStoredPathIsTheMediaNothingElseClaims) {
    fs::create_directories(package() + "/media");
    writeText(package() + "/media/screen.mov", "s");
    writeText(package() + "/media/song.m4a", "m");
    ProjectFile file;
    file.layers.emplace_back().source.fileURL = std::filesystem::path("/r/screen.mov");
    file.mediaFiles = {{"/r/screen.mov", "media/screen.mov"}};
    const auto opened = PackageFolder::open(package());
    EXPECT_FALSE(MediaLinks(*opened, file.mediaFiles).unclaimedMedia(file));
    file.mediaFiles["/r/song.m4a"] = "media/song.m4a";
    EXPECT_EQ(MediaLinks(*opened, file.mediaFiles).unclaimedMedia(file),
              std::filesystem::path(package() + "/media/song.m4a"));
}

}  // namespace
}  // namespace zelvo
