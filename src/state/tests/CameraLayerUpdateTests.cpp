#include <gtest/gtest.h>

#include <QSignalSpy>

#include "model/CameraChanges.h"
#include "state/CameraLayerUpdates.h"
#include "state/testing/StateFixture.h"

namespace zelvo {
namespace {

using testing::StateFixture;

VideoLayer layer(CapturedSourceType type, std::string name) {
    VideoLayer l;
    l.source.type = type;
    l.name = std::move(name);
    l.size = {0.25, 0.25};
    l.position = {0.5, 0.5};
    return l;
}

bool storesCameraLook(const StateFixture& f) {
    return f.store->contains(PreferenceKey::cameraMask) || f.store->contains(PreferenceKey::cameraCornerRadius) ||
           f.store->contains(PreferenceKey::cameraPadding);
}

TEST(CameraLayerUpdates, WithoutACameraNothingHappens) {
    StateFixture f;
    auto editor = f.editor();
    editor->setLayers({layer(CapturedSourceType::screen, "screen")});
    QSignalSpy layers(editor.get(), &EditorState::layersChanged);

    EXPECT_EQ(cameraLayer(*editor), nullptr);
    bool ran = false;
    EXPECT_FALSE(updateCamera(*editor, [&](VideoLayer&) { ran = true; }, UndoStep::record));
    EXPECT_FALSE(ran);
    EXPECT_EQ(layers.count(), 0);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(storesCameraLook(f));
}

TEST(CameraLayerUpdates, OnlyTheFirstCameraChangesInOnePublishedChange) {
    StateFixture f;
    auto editor = f.editor();
    editor->setLayers({layer(CapturedSourceType::screen, "screen"), layer(CapturedSourceType::camera, "first"),
                       layer(CapturedSourceType::camera, "second")});
    ASSERT_NE(cameraLayer(*editor), nullptr);
    EXPECT_EQ(cameraLayer(*editor)->name, "first");
    QSignalSpy layers(editor.get(), &EditorState::layersChanged);

    EXPECT_TRUE(updateCamera(*editor, [](VideoLayer& l) { setCameraOpacity(l, 0.4); }));
    EXPECT_EQ(layers.count(), 1);
    EXPECT_EQ(editor->layers()[1].opacity, 0.4);
    EXPECT_EQ(editor->layers()[0].opacity, 1);
    EXPECT_EQ(editor->layers()[2].opacity, 1);
    EXPECT_FALSE(editor->canUndo());
}

TEST(CameraLayerUpdates, EveryChangeStoresTheCameraLook) {
    StateFixture f;
    auto editor = f.editor();
    VideoLayer cam = layer(CapturedSourceType::camera, "camera");
    cam.mask = MaskShape::star(6);
    cam.cornerRadius = 0.3;
    cam.padding = 4;
    editor->setLayers({cam});

    // Mirroring touches none of the three, and still writes them.
    updateCamera(*editor, [](VideoLayer& l) { setCameraMirrored(l, true); });
    EXPECT_EQ(f.preferences().loadPreferredCameraMask(), MaskShape::star(6));
    EXPECT_DOUBLE_EQ(f.store->doubleValue(PreferenceKey::cameraCornerRadius, 0), 30);
    EXPECT_EQ(f.store->doubleValue(PreferenceKey::cameraPadding, 0), 4);

    updateCamera(*editor, [](VideoLayer& l) { applyCameraShape(l, cameraStandardShapes()[3]); });  // Circle
    EXPECT_EQ(f.preferences().loadPreferredCameraMask(), MaskShape(MaskShape::Kind::circle));
}

TEST(CameraLayerUpdates, NotStoredWhileAProjectIsApplied) {
    StateFixture f;
    auto editor = f.editor();
    editor->setLayers({layer(CapturedSourceType::camera, "camera")});
    editor->setSuppressPreferencePersistence(true);
    EXPECT_TRUE(updateCamera(*editor, [](VideoLayer& l) { applyCameraShape(l, cameraStandardShapes()[0]); }));  // Square
    EXPECT_EQ(editor->layers()[0].mask, MaskShape(MaskShape::Kind::rectangle));
    EXPECT_FALSE(storesCameraLook(f));
}

TEST(CameraLayerUpdates, AChangeCanTakeItsOwnUndoStep) {
    StateFixture f;
    auto editor = f.editor();
    editor->setLayers({layer(CapturedSourceType::camera, "camera")});

    EXPECT_TRUE(updateCamera(*editor, [](VideoLayer& l) { setCameraSize(l, 0.4); }, UndoStep::record));
    EXPECT_EQ(editor->undoDepth(), 1u);
    // A drag's later ticks add none.
    updateCamera(*editor, [](VideoLayer& l) { setCameraSize(l, 0.5); });
    EXPECT_EQ(editor->undoDepth(), 1u);
    EXPECT_EQ(editor->layers()[0].size, (Size{0.5, 0.5}));

    editor->undo();
    EXPECT_EQ(editor->layers()[0].size, (Size{0.25, 0.25}));
}

}  // namespace
}  // namespace zelvo
