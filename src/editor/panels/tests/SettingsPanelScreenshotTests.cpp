// The Settings panel as the right-hand panel shows it, 296 px wide, painted under Xvfb when a display
// is there and written into the test's working folder for people to look at after a run.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>


#include "editor/controls/DisclosureGroup.h"
#include "editor/panels/AnimationSettingsSection.h"
#include "editor/panels/SettingsPanel.h"
#include "state/testing/AppFixture.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

TEST(SettingsPanelScreenshot, TheAnimationShadowInstantAndStylesGroups) {
    testing::AppFixture f;
    AnimationSettings animation = f.editor().animationSettings();
    animation.screenStyle = AnimationSettings::ScreenAnimationStyle::focused;
    animation.cursorStyle = AnimationSettings::CursorAnimationStyle::medium;
    animation.motionBlur = 0.35;
    f.editor().setAnimationSettings(animation);

    SettingsPanel panel(f.editor());
    panel.setPalette(Theme::palette());
    panel.setAutoFillBackground(true);
    panel.animationSection()->advancedGroup()->setExpanded(true);
    panel.resize(296, 700);
    panel.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    panel.resize(296, panel.sizeHint().height());
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();

    const QImage picture = panel.grab().toImage();
    ASSERT_TRUE(picture.save("settings-panel.png"));
    EXPECT_EQ(picture.width() / picture.devicePixelRatio(), 296);
}

}  // namespace
}  // namespace zelvo
