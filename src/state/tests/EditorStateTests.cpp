#include <gtest/gtest.h>

#include <algorithm>

#include <QtTest/QSignalSpy>

#include "documents/ProjectFile.h"
#include "state/BundleResources.h"
#include "state/EditorExport.h"
#include "state/testing/AppFixture.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

TEST(EditorState, NewInstanceOnAnEmptyStore) {
    StateFixture f;
    auto editor = f.editor();
    EXPECT_TRUE(editor->layers().empty());
    EXPECT_EQ(editor->timeline().duration(), 0);
    EXPECT_EQ(editor->rightPanelMode(), RightPanelMode::layouts);
    EXPECT_TRUE(editor->savedLayouts().empty());
    EXPECT_EQ(editor->backgroundMusicVolume(), 0.3);
    EXPECT_TRUE(editor->showCaptions());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    EXPECT_EQ(editor->editorCanvasHeight(), 1080);
    EXPECT_EQ(rawValue(RightPanelMode::transcript), "Transcript");
}

// Each preference-backed setter, as (assign a changed value, read back from a new editor).
struct PreferenceSetter {
    const char* name;
    void (*assign)(EditorState&);
    bool (*storedInto)(const EditorState&);
};

const PreferenceSetter kPreferenceSetters[] = {
    {"background",
     [](EditorState& e) {
         auto v = e.background();
         v.contentPadding = 0.1;
         e.setBackground(v);
     },
     [](const EditorState& e) { return e.background().contentPadding == 0.1; }},
    {"logoOverlay",
     [](EditorState& e) {
         LogoOverlay logo;
         logo.size = 0.2;
         e.setLogoOverlay(logo);
     },
     [](const EditorState& e) { return e.logoOverlay() && e.logoOverlay()->size == 0.2; }},
    {"logoSets", [](EditorState& e) { e.setLogoSets({testing::logoSet("A")}); },
     [](const EditorState& e) { return e.logoSets().size() == 1; }},
    {"closerSettings", [](EditorState& e) { e.setCloserSettings(testing::closer(true, {}, "/c.mov")); },
     [](const EditorState& e) { return e.closerSettings().isEnabled; }},
    {"cursorSettings",
     [](EditorState& e) {
         auto v = e.cursorSettings();
         v.scale = 2.5;
         e.setCursorSettings(v);
     },
     [](const EditorState& e) { return e.cursorSettings().scale == 2.5; }},
    {"touchSettings",
     [](EditorState& e) {
         auto v = e.touchSettings();
         v.size = 44;
         e.setTouchSettings(v);
     },
     [](const EditorState& e) { return e.touchSettings().size == 44; }},
    {"animationSettings",
     [](EditorState& e) {
         auto v = e.animationSettings();
         v.motionBlur = 0.9;
         e.setAnimationSettings(v);
     },
     [](const EditorState& e) { return e.animationSettings().motionBlur == 0.9; }},
};

TEST(EditorState, PreferenceSettersWriteUnlessSuppressed) {
    for (const auto& setter : kPreferenceSetters) {
        StateFixture f;
        {
            auto editor = f.editor();
            QSignalSpy changed(editor.get(), &EditorState::changed);
            editor->setSuppressPreferencePersistence(true);
            setter.assign(*editor);
            EXPECT_TRUE(setter.storedInto(*editor)) << setter.name;
            EXPECT_GE(changed.count(), 1) << setter.name;
        }
        EXPECT_FALSE(std::filesystem::exists(f.storeFile)) << setter.name << " wrote while suppressed";
        {
            auto editor = f.editor();
            setter.assign(*editor);
        }
        f.reopenStore();
        EXPECT_TRUE(setter.storedInto(*f.editor())) << setter.name << " did not reload";
    }
}

TEST(EditorState, OverlaySettingsSyncTheTrackAndLayoutsAlwaysPersist) {
    StateFixture f;
    auto editor = f.editor();
    editor->timeline().setDuration(10);
    editor->setSuppressPreferencePersistence(true);
    editor->setCloserSettings(testing::closer(true));
    ASSERT_EQ(editor->timeline().tracks().size(), 1u);
    EXPECT_EQ(editor->timeline().tracks()[0].type, Track::TrackType::overlays);
    editor->setSuppressPreferencePersistence(false);

    ThumbnailSettings slide;
    slide.isEnabled = true;
    editor->setThumbnailSettings(slide);
    EXPECT_EQ(editor->timeline().tracks()[0].clips.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(f.storeFile));

    editor->setSuppressPreferencePersistence(true);
    Layout layout;
    layout.name = "Side by side";
    editor->setSavedLayouts({layout});
    f.reopenStore();
    auto reloaded = f.editor();
    ASSERT_EQ(reloaded->savedLayouts().size(), 1u);
    EXPECT_EQ(reloaded->savedLayouts()[0].name, "Side by side");
}

TEST(EditorState, SortedKeyframeCacheFollowsEveryAssignment) {
    StateFixture f;
    auto editor = f.editor();
    const auto a = testing::keyframe(3, "a"), b = testing::keyframe(1, "b"), c = testing::keyframe(3, "c");
    editor->setViewKeyframes({a, b, c});
    std::vector<std::string> names;
    for (const auto& k : editor->cachedSortedKeyframes()) names.push_back(k.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
    editor->setViewKeyframes({c, a, b});
    names.clear();
    for (const auto& k : editor->cachedSortedKeyframes()) names.push_back(k.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(EditorState, TimelineNoticesAreForwardedFromTheCurrentTimelineOnly) {
    StateFixture f;
    auto editor = f.editor();
    QSignalSpy forwarded(editor.get(), &EditorState::timelinePropertyChanged);
    editor->timeline().setPlayhead(2);
    EXPECT_EQ(forwarded.count(), 1);
    editor->setTimeline(std::make_unique<Timeline>(5));
    editor->timeline().setDuration(6);
    EXPECT_EQ(forwarded.count(), 2);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

// Every field of the document reaches a second editor and comes back as it went in.
TEST(EditorState, DocumentGoesInAndComesOutWhole) {
    StateFixture f;
    ProjectDocument document;
    VideoLayer screen;
    screen.name = "Display";
    document.layers = {screen};
    document.timeline.duration = 12;
    document.timeline.outPoint = 9;
    document.timeline.tracks = {Track{}};
    document.timeline.cursorEvents = std::make_shared<const std::vector<CursorEvent>>(2);
    document.background.contentPadding = 0.2;
    document.cursorSettings.isVisible = false;
    document.animationSettings.motionBlurSamples = 3;
    document.audioSettings.improveAudio = true;
    document.logoOverlay = LogoOverlay{};
    document.logoSets = {LogoVariantSet{}};
    document.thumbnailSettings.isEnabled = false;
    document.closerSettings = testing::closer(false);
    document.keyboardOverlaySettings.isEnabled = true;
    document.touchSettings.isVisible = false;
    document.transcriptionSegments = {TranscriptionSegment{}};
    document.showCaptions = false;
    document.backgroundMusicURL = "/music/song.m4a";
    document.backgroundMusicVolume = 0.6;
    document.backgroundMusicTrimStart = 1;
    document.backgroundMusicTrimEnd = 5;
    document.viewKeyframes = {ViewKeyframe{}};
    document.originalRecordingResolution = VideoResolution{2560, 1440};

    auto editor = f.editor();
    editor->setSuppressPreferencePersistence(true);
    editor->setDocument(document);
    // With neither opening slide nor closer on, the generated overlays track adds nothing.
    const ProjectDocument out = editor->document();
    EXPECT_EQ(projectFileText(projectFileOf(out, {}, {})), projectFileText(projectFileOf(document, {}, {})));
    EXPECT_TRUE(out.style() == document.style());
    EXPECT_TRUE(out.timeline == document.timeline);
    EXPECT_EQ(editor->timeline().sharedCursorEvents(), document.timeline.cursorEvents);
}

}  // namespace
}  // namespace zelvo

namespace zelvo {
namespace {

// The export reads the editor once: what is edited after it starts never reaches the movie.
TEST(EditorState, ExportSnapshotIsTheDocumentAtTheStart) {
    StateFixture f;
    auto editor = f.editor();
    editor->setSuppressPreferencePersistence(true);
    VideoLayer screen;
    screen.name = "Display";
    editor->setLayers({screen});
    editor->timeline().setDuration(4);
    editor->setEditorCanvasHeight(720);
    BackgroundSettings background;
    background.contentPadding = 0.05;
    editor->setBackground(background);

    const ExportSnapshot snapshot = exportSnapshot(*editor, BundleResources({}));
    editor->setLayers({});
    editor->timeline().setDuration(9);

    ASSERT_EQ(snapshot.layers.size(), 1u);
    EXPECT_EQ(snapshot.layers[0].name, "Display");
    EXPECT_EQ(snapshot.timeline.duration, 4);
    EXPECT_EQ(snapshot.background.contentPadding, 0.05);
    EXPECT_EQ(snapshot.editorCanvasHeight, 720);
    EXPECT_FALSE(snapshot.bundledCloserURL);
}

// The panels' tests read these values back from the editor, so the editor keeps them as written.
TEST(EditorState, HoldsTheKnownValuesOfThePanelTests) {
    using K = testing::KnownDocument;
    testing::AppFixture f({.makeApp = false});
    const auto editor = f.editorWithKnownValues();
    ASSERT_EQ(editor->layers().size(), std::size_t(K::layerCount));
    EXPECT_EQ(editor->layers()[K::screen].name, "Display 1");
    EXPECT_EQ(editor->layers()[K::camera].source.type, CapturedSourceType::camera);
    EXPECT_EQ(editor->layers()[K::secondScreen].name, "Display 2");
    EXPECT_EQ(editor->timeline().duration(), K::kDuration);
    EXPECT_EQ(editor->playhead(), K::kPlayhead);
    EXPECT_EQ(editor->timeline().cursorEvents().size(), std::size_t(K::kDuration));
    EXPECT_EQ(editor->background().contentPadding, 0.08);
    EXPECT_EQ(editor->cursorSettings().scale, 1.5);
    // Every video clip shows a layer of the project.
    const auto shown = [&](const Uuid& id) {
        return std::any_of(editor->layers().begin(), editor->layers().end(), [&](auto& l) { return l.id == id; });
    };
    for (const Track& track : editor->timeline().tracks()) {
        if (!track.isVideo()) continue;
        for (const Clip& clip : track.clips) EXPECT_TRUE(shown(clip.layerID)) << track.name << " at " << clip.startTime;
    }
}

}  // namespace
}  // namespace zelvo
