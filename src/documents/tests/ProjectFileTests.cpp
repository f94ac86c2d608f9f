#include <gtest/gtest.h>

#include "documents/ProjectFile.h"

namespace zelvo {
namespace {

TEST(ProjectFile, EmptyObjectReadsAsTheDefaults) {
    const ProjectFile file = projectFileFromText("{}");
    EXPECT_EQ(file.version, 2);
    EXPECT_TRUE(file.layers.empty());
    EXPECT_EQ(file.timeline.duration, 0);
    EXPECT_TRUE(file.timeline.tracks.empty());
    EXPECT_EQ(file.background, BackgroundSettings{});
    EXPECT_EQ(file.cursorSettings, CursorSettings{});
    EXPECT_EQ(file.animationSettings, AnimationSettings{});
    EXPECT_EQ(file.audioSettings, AudioPanelSettings{});
    EXPECT_FALSE(file.logoOverlay);
    EXPECT_DOUBLE_EQ(file.backgroundMusicVolume, 0.3);
    EXPECT_TRUE(file.mediaFiles.empty());
    EXPECT_FALSE(file.exportResolution || file.originalRecordingResolution);
    EXPECT_EQ(file.absentSections,
              (std::set<std::string, std::less<>>{"backgroundMusicPath", "closerSettings", "keyboardOverlaySettings",
                                                  "logoOverlay", "thumbnailSettings", "touchSettings"}));
    EXPECT_EQ(file.backgroundMusicTrimStart, 0);
    EXPECT_EQ(file.backgroundMusicTrimEnd, 0);
    EXPECT_TRUE(file.showCaptions);
    EXPECT_FALSE(file.backgroundMusicURL);
}

// Written by hand as another writer of the format would, keys in no particular order.
TEST(ProjectFile, HandWrittenFileReadsItsValues) {
    const ProjectFile file = projectFileFromText(R"({
        "version": 7, "unknownKey": [1, 2], "showCaptions": null,
        "backgroundMusicVolume": 0.8, "backgroundMusicTrimStart": 1.5, "backgroundMusicTrimEnd": 9,
        "backgroundMusicPath": "/home/u/music.m4a",
        "mediaFiles": {"/home/u/music.m4a": "media/music.m4a"},
        "exportResolution": {"width": 1280, "height": 720},
        "originalRecordingResolution": {"height": 1600, "width": 2560},
        "animationSettings": {"screenStyle": "Focused", "cursorStyle": "Rapid", "motionBlur": 0,
            "motionBlurAngle": 10, "motionBlurSamples": 4, "cursorSmoothingLevel": 1}
    })");
    EXPECT_EQ(file.version, 7);
    EXPECT_TRUE(file.showCaptions);
    EXPECT_DOUBLE_EQ(file.backgroundMusicVolume, 0.8);
    EXPECT_DOUBLE_EQ(file.backgroundMusicTrimStart, 1.5);
    EXPECT_EQ(file.backgroundMusicURL, std::filesystem::path("/home/u/music.m4a"));
    EXPECT_EQ(file.mediaFiles.at("/home/u/music.m4a"), "media/music.m4a");
    EXPECT_EQ(file.exportResolution, (VideoResolution{1280, 720}));
    EXPECT_EQ(file.originalRecordingResolution, (VideoResolution{2560, 1600}));
    EXPECT_EQ(file.animationSettings.screenStyle, AnimationSettings::ScreenAnimationStyle::focused);
    EXPECT_EQ(file.animationSettings.motionBlurSamples, 4);
    EXPECT_FALSE(projectFileFromText(R"({"showCaptions": false})").showCaptions);
    EXPECT_TRUE(file.holds("backgroundMusicPath") && !file.holds("closerSettings"));

    // A music path that is not absolute names no file, but the file still held the key.
    const ProjectFile relative = projectFileFromText(R"({"backgroundMusicPath": "music.m4a", "closerSettings": null})");
    EXPECT_FALSE(relative.backgroundMusicURL);
    EXPECT_TRUE(relative.holds("backgroundMusicPath"));
    EXPECT_FALSE(relative.holds("closerSettings"));
}

// What an older file leaves out keeps the opening editor's value; what it holds replaces it.
TEST(ProjectFile, SectionsTheFileLacksKeepTheBasesValue) {
    ProjectDocument base;
    base.closerSettings.isEnabled = true;
    base.thumbnailSettings.overlayText = "Base";
    base.backgroundMusicURL = "/home/u/old.m4a";
    base.layers.resize(2);
    ProjectFile saved;
    saved.thumbnailSettings.overlayText = "Saved";
    Json older = toJson(saved);
    older.erase("closerSettings");
    const ProjectFile file = projectFileFromText(older.dump());
    const ProjectDocument opened = documentOf(file, base);
    EXPECT_TRUE(opened.closerSettings.isEnabled);
    EXPECT_EQ(opened.thumbnailSettings.overlayText, "Saved");
    EXPECT_TRUE(opened.layers.empty());
    EXPECT_FALSE(opened.backgroundMusicURL);
}

// A record read from an older file is written back in that file's form: the sections it lacked stay
// out (not written with default values), the ones it held stay in, and a record made for a save
// holds them all.
TEST(ProjectFile, ARecordReadFromAnOlderFileIsWrittenBackWithoutTheSectionsItLacked) {
    const char* const sections[] = {"thumbnailSettings", "closerSettings", "keyboardOverlaySettings",
                                    "touchSettings"};
    for (const char* lacked : sections) {
        SCOPED_TRACE(lacked);
        Json older = toJson(projectFileOf(ProjectDocument{}, {}, std::nullopt));
        older.erase(lacked);
        const Json back = parseJson(projectFileText(projectFileFromText(older.dump())));
        EXPECT_FALSE(back.contains(lacked));
        for (const char* held : sections) {
            if (std::string_view(held) != lacked) {
                EXPECT_TRUE(back.contains(held)) << held;
            }
        }
    }
    const Json oldest = parseJson(projectFileText(projectFileFromText(R"({"version": 1, "layers": []})")));
    for (const char* key : sections) EXPECT_FALSE(oldest.contains(key)) << key;
    EXPECT_EQ(oldest["version"], 1);

    const Json saved =
        parseJson(projectFileText(projectFileOf(documentOf(projectFileFromText("{}")), {}, std::nullopt)));
    for (const char* key : sections) EXPECT_TRUE(saved.contains(key)) << key;
}

TEST(ProjectFile, MalformedValueFailsTheWholeFile) {
    for (const char* text :
         {R"({"layers": "x"})", R"({"layers": [{"name": 3}]})", R"({"timeline": 1})",
          R"({"mediaFiles": {"a": 1}})", R"({"showCaptions": "yes"})", "{\"version\": 3", "[]", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(projectFileFromText(text), DecodingError);
    }
}

TEST(ProjectFile, OptionalKeysAbsentAreLeftOutAndWrittenOnesSorted) {
    ProjectFile file;
    const std::string text = projectFileText(file);
    const Json json = parseJson(text);
    EXPECT_EQ(json.size(), 18u);
    for (const char* key :
         {"logoOverlay", "exportResolution", "originalRecordingResolution", "backgroundMusicPath"})
        EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(json["version"], 3);
    EXPECT_LT(text.find("\"animationSettings\""), text.find("\"background\""));
    EXPECT_NE(text.find('\n'), std::string::npos);
}

TEST(ProjectFile, NonFiniteNumberFailsTheWrite) {
    ProjectFile file;
    file.backgroundMusicVolume = std::numeric_limits<double>::infinity();
    EXPECT_THROW(projectFileText(file), EncodingError);
}

}  // namespace
}  // namespace zelvo
