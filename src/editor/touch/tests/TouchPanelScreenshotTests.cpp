// The Touch panel painted under Xvfb and written into the test's working folder for people to look
// at after a run: six gestures listed, a two-finger swipe selected with its direction row showing,
// then the style with the motion trail switched off.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "editor/touch/TouchPanel.h"
#include "state/testing/AppFixture.h"
#include "Screenshots.h"

namespace zelvo {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(TouchPanelScreenshot, ThePanelWithAListOfGesturesAndOneSelected) {
    testing::AppFixture f;
    EditorState& editor = f.app->editorState();
    editor.timeline().setDuration(30);
    std::vector<TouchGesture> gestures;
    const struct {
        TouchGestureKind kind;
        double start;
        int fingers;
        TouchDirection direction;
    } made[] = {{TouchGestureKind::tap, 1.2, 1, TouchDirection::up},
                {TouchGestureKind::swipe, 3.5, 2, TouchDirection::left},
                {TouchGestureKind::pinch, 6.0, 2, TouchDirection::up},
                {TouchGestureKind::longPress, 9.8, 1, TouchDirection::up},
                {TouchGestureKind::rotate, 14.1, 2, TouchDirection::up},
                {TouchGestureKind::drag, 20.0, 1, TouchDirection::up}};
    for (const auto& m : made) {
        TouchGesture g = TouchGesture::made(m.kind, m.start);
        g.fingerCount = m.fingers;
        g.direction = m.direction;
        g.rebuildFingers();
        gestures.push_back(g);
    }
    editor.timeline().setTouchGestures(gestures);
    editor.setSelectedTouchGestureID(gestures[1].id);

    {
        TouchPanel panel(editor);
        settle();
        test::writeScreenshot(panel, {296, 900}, QStringLiteral("touch-panel.png"));
        for (const QString& label : test::labelsCutOff(panel)) ADD_FAILURE() << "cut off: " << label.toStdString();
    }

    // A panel opened on a pinch, a tinted half-transparent style and no trail.
    TouchVisualizationSettings settings = editor.touchSettings();
    settings.trailEnabled = false;
    settings.color = {0.35, 0.8, 1, 0.8};
    editor.setTouchSettings(settings);
    editor.setSelectedTouchGestureID(gestures[2].id);
    TouchPanel panel(editor);
    settle();
    const QImage pinch = test::writeScreenshot(panel, {296, 900}, QStringLiteral("touch-panel-pinch.png"));
    EXPECT_FALSE(pinch.isNull());
    for (const QString& label : test::labelsCutOff(panel)) ADD_FAILURE() << "cut off: " << label.toStdString();
}

}  // namespace
}  // namespace zelvo
