// The camera panel over a project with a bordered camera, painted under Xvfb and written into the
// test's working folder for people to look at after a run: closed, and with "Advanced" open.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

#include "editor/controls/DisclosureGroup.h"
#include "editor/inspectors/CameraPanel.h"
#include "state/testing/AppFixture.h"
#include "Screenshots.h"


namespace zelvo {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void shoot(CameraPanel& panel, const char* file) {
    test::writeScreenshot(panel, {296, 400}, QString::fromUtf8(file));
}

TEST(CameraPanelScreenshot, ThePanelAndItsAdvancedGroup) {
    testing::AppFixture f;
    VideoLayer screen;
    screen.source.type = CapturedSourceType::screen;
    VideoLayer camera;
    camera.source.type = CapturedSourceType::camera;
    camera.size = {0.25, 0.25};
    camera.position = {0.855, 0.855};
    camera.anchorPoint = {1, 1};
    camera.mask = MaskShape(MaskShape::Kind::circle);
    camera.border.isEnabled = true;
    camera.beautyFilter.isEnabled = true;
    camera.beautyFilter.preset = BeautyPreset::soft;
    camera.entranceAnimation.isEnabled = true;
    f.app->editorState().setLayers({screen, camera});

    CameraPanel panel(f.app->editorState());
    shoot(panel, "camera-panel.png");
    panel.advancedGroup()->setExpanded(true);
    shoot(panel, "camera-panel-advanced.png");

    VideoLayer none = screen;
    f.app->editorState().setLayers({none});
    settle();
    shoot(panel, "camera-panel-empty.png");
}

}  // namespace
}  // namespace zelvo
