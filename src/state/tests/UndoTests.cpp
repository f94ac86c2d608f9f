#include <gtest/gtest.h>

#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

VideoLayer layerNamed(std::string name) {
    VideoLayer layer;
    layer.name = std::move(name);
    return layer;
}

TEST(Undo, TwentyStepsDeep) {
    StateFixture f;
    auto editor = f.editor();
    for (int i = 1; i <= 25; ++i) {
        editor->pushUndo();
        editor->setLayers({layerNamed(std::to_string(i))});
    }
    EXPECT_EQ(editor->undoDepth(), 20u);
    for (int i = 0; i < 20; ++i) editor->undo();
    EXPECT_EQ(editor->layers().at(0).name, "5");
    EXPECT_FALSE(editor->canUndo());
    editor->undo();
    EXPECT_EQ(editor->layers().at(0).name, "5");
    EXPECT_TRUE(editor->canRedo());
}

TEST(Undo, UndoRedoRestoresCapturedFieldsOnly) {
    StateFixture f;
    auto editor = f.editor();
    Timeline& timeline = editor->timeline();
    timeline.setDuration(10);
    timeline.setCursorEvents(std::vector<CursorEvent>(3));
    editor->pushUndo();

    const auto eventsBefore = timeline.sharedCursorEvents();
    auto background = editor->background();
    background.contentPadding = 0.2;
    editor->setBackground(background);  // stored as the user's preference
    auto touch = editor->touchSettings();
    touch.size = 50;
    editor->setTouchSettings(touch);
    editor->setBackgroundMusicVolume(0.9);
    timeline.setCursorEvents(std::vector<CursorEvent>(1));
    timeline.setDuration(4);
    editor->setSelectedKeyframeID(Uuid::random());
    const auto keyframe = editor->selectedKeyframeID();

    const auto revision = timeline.cursorEventsRevision();
    editor->undo();
    EXPECT_EQ(timeline.cursorEventsRevision(), revision + 1);
    EXPECT_EQ(timeline.sharedCursorEvents(), eventsBefore);  // the list itself, not a copy
    EXPECT_EQ(timeline.duration(), 10);
    EXPECT_EQ(editor->background().contentPadding, BackgroundSettings{}.contentPadding);
    // The touch panel's settings are captured; the music's volume is not.
    EXPECT_EQ(editor->touchSettings().size, TouchVisualizationSettings{}.size);
    EXPECT_EQ(editor->backgroundMusicVolume(), 0.9);
    EXPECT_EQ(editor->selectedKeyframeID(), keyframe);
    EXPECT_FALSE(editor->suppressPreferencePersistence());
    // Undo did not overwrite the stored background.
    EXPECT_EQ(f.preferences().loadPreferredBackground().contentPadding, 0.2);

    editor->redo();
    EXPECT_EQ(timeline.cursorEvents().size(), 1u);
    EXPECT_EQ(timeline.duration(), 4);
    EXPECT_EQ(editor->background().contentPadding, 0.2);
    EXPECT_TRUE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
}

TEST(Undo, PushAfterUndoDropsRedoAndEmptyUndoDoesNothing) {
    StateFixture f;
    auto editor = f.editor();
    editor->undo();
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());

    editor->pushUndo();
    editor->setLayers({layerNamed("a")});
    editor->undo();
    EXPECT_TRUE(editor->canRedo());
    editor->pushUndo();
    EXPECT_FALSE(editor->canRedo());
    editor->redo();
    EXPECT_TRUE(editor->layers().empty());
}

TEST(Undo, RestoreRebuildsTheOverlaysTrackFromCurrentSettings) {
    StateFixture f;
    auto editor = f.editor();
    editor->setSuppressPreferencePersistence(true);
    editor->timeline().setDuration(10);
    editor->pushUndo();  // snapshot without an overlays track
    editor->setCloserSettings(testing::closer(true));
    editor->undo();
    ASSERT_EQ(editor->timeline().tracks().size(), 1u);
    EXPECT_EQ(editor->timeline().tracks()[0].type, Track::TrackType::overlays);
}

}  // namespace
}  // namespace zelvo
