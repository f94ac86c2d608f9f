// The cursor panel painted under Xvfb and written into the test's working folder for people to look
// at after a run: with a click zoom selected and its own length, the camera cursor on and the
// pointer's editor open on a custom set; then the text cursor's symbol editor.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "editor/inspectors/CursorPanel.h"
#include "editor/inspectors/CursorSetViews.h"
#include "editor/kit/PanelRegistry.h"
#include "state/testing/AppFixture.h"
#include "Screenshots.h"

namespace zelvo {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(CursorPanelScreenshot, ThePanelWithASelectedZoomAndTheVariantEditor) {
    testing::AppFixture f;
    EditorState& editor = f.app->editorState();
    editor.timeline().setDuration(20);
    std::vector<CursorEvent> events;
    for (double t : {2.0, 6.5, 12.0}) {
        events.push_back(testing::cursorEvent(t, CursorEvent::EventType::Kind::leftClick));
        events.back().id = Uuid::random();
    }
    events[1].zoomDurationOverride = 4.5;
    editor.timeline().setCursorEvents(events);
    editor.setSelectedZoomEventID(events[1].id);

    CursorSettings settings = editor.cursorSettings();
    settings.cameraCursorEnabled = true;
    settings.clickEffect = "Ripple";
    CursorSet custom = CursorSet::builtInSets()[3];
    custom.id = "custom-1A2B3C4D";
    custom.name = "Neon Blue (Custom)";
    custom.isBuiltIn = false;
    custom.iBeam.fillColor = {1, 0.3, 0.6, 1};
    custom.handClick.kind = CursorVariantKind::sfSymbol;
    custom.handClick.sfSymbolName = "viewfinder";
    settings.customSets = {custom};
    settings.selectedSetID = custom.id;
    editor.setCursorSettings(settings);

    PanelServices services;
    CursorPanel panel(editor, services);
    settle();
    QTest::mouseClick(panel.variantBox(CursorVariantSlot::pointer), Qt::LeftButton);
    settle();
    test::writeScreenshot(panel, {296, 600}, QStringLiteral("cursor-panel.png"));
    for (const QString& label : test::labelsCutOff(panel)) ADD_FAILURE() << "cut off: " << label.toStdString();

    QTest::mouseClick(panel.variantBox(CursorVariantSlot::handClick), Qt::LeftButton);
    settle();
    const QImage symbol = test::writeScreenshot(panel, {296, 600}, QStringLiteral("cursor-panel-symbol.png"));
    EXPECT_FALSE(symbol.isNull());
    for (const QString& label : test::labelsCutOff(panel)) ADD_FAILURE() << "cut off: " << label.toStdString();
}

}  // namespace
}  // namespace zelvo
