// The canvas of the standard scene with its screen layer selected and, the touch panel open, a drag
// gesture under way with its paths and handles, shown on the X server of the
// test run (Xvfb) and written to the test output folder as "screenshots/editor-canvas.png"
// ($ZELVO_TEST_OUTPUT_DIR, else the build's "test-output").
#include "editor/canvas/CanvasView.h"

#include "Screenshots.h"
#include "editor/canvas/tests/StandardScene.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/RightPanelMode.h"
#include "state/testing/StateFixture.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace zelvo::editor {

TEST(CanvasScreenshot, StandardSceneWithTheScreenLayerSelected) {
    fixture::TestFolder folder;
    fixture::MovieSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.frameCount = 60;
    spec.firstIndex = 700;
    spec.markCorner = true;
    const auto screen = folder.file("screen.mov"), camera = folder.file("camera.mov");
    fixture::writeMovie(screen, spec);
    spec.width = 320;
    spec.height = 180;
    spec.firstIndex = 1500;
    fixture::writeMovie(camera, spec);
    zelvo::testing::StateFixture state;
    auto editor = state.editor();
    editor->setDocument(testing::standardScene(screen, camera, 2.0));
    editor->setSelectedLayerID(editor->layers().front().id);
    TouchGesture swipe;
    swipe.kind = TouchGestureKind::drag;
    swipe.startTime = 1.0;
    swipe.duration = 0.6;
    TouchFinger finger;
    for (int i = 0; i <= 10; ++i) finger.path.push_back({0.06 * i, {0.3 + 0.03 * i, 0.62 - 0.012 * i * (10 - i)}});
    swipe.fingers = {finger};
    editor->timeline().setTouchGestures({swipe});
    editor->setSelectedTouchGestureID(swipe.id);
    editor->setRightPanelMode(RightPanelMode::touch);
    editor->setPlayhead(1.2);

    CanvasView view(*editor);
    view.resize(1360, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CanvasFrame& frame = view.composedFrame();
            return view.isIdle() && frame.generation == view.generation() && frame.pictureTimes.size() == 2;
        },
        15000));
    ASSERT_TRUE(zelvo::test::saveScreenshot(view.grab().toImage(), "editor-canvas.png",
                                            zelvo::test::ScreenshotFolder::testOutput));
}

}  // namespace zelvo::editor
