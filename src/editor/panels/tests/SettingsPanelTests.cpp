// The Settings panel as a person uses it, offscreen over an application state with fakes: its
// groups, "Edit" on the Instant default and the import confirmation.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "editor/controls/DisclosureGroup.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/panels/AnimationSettingsSection.h"
#include "editor/panels/ContentShadowSection.h"
#include "editor/panels/EditorPanels.h"
#include "editor/panels/SettingsPanel.h"
#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

QPushButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

TEST(SettingsPanel, IsTheSettingsModesPanelWithBothGroupsOpen) {
    testing::AppFixture f;
    PanelRegistry registry;
    registerEditorPanels(registry);
    const PanelDescriptor* settings = registry.panel(RightPanelMode::settings);
    ASSERT_TRUE(settings);
    PanelServices services;
    std::unique_ptr<QWidget> made(registry.make(*settings, PanelContext{f.editor(), services, {}}, nullptr));
    auto* panel = qobject_cast<SettingsPanel*>(made.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->animationGroup()->title(), "Animation");
    EXPECT_EQ(panel->shadowGroup()->title(), "Content Shadow");
    EXPECT_TRUE(panel->animationGroup()->isExpanded());
    EXPECT_TRUE(panel->shadowGroup()->isExpanded());
    EXPECT_FALSE(panel->animationSection()->advancedGroup()->isExpanded());
}

TEST(SettingsPanel, EditOpensTheInstantDefaultAndLeavingPutsTheModeBack) {
    testing::AppFixture f;
    f.app->setPhase(AppPhase::editing());
    f.coordinator->setRecordingMode(RecordingMode::editLater);
    SettingsPanel panel(f.editor());
    QTest::mouseClick(panel.editButton(), Qt::LeftButton);

    EXPECT_EQ(f.app->phase(), AppPhase::instantSetup());
    EXPECT_TRUE(f.app->instantSetupEditingDefault());
    EXPECT_EQ(f.app->instantSetupReturnPhase(), AppPhase::editing());
    EXPECT_EQ(f.coordinator->recordingMode(), RecordingMode::instant);
    EXPECT_EQ(f.analyticsClient.named("Instant Setup Opened").size(), 1u);

    f.app->setInstantSetupEditingDefault(false);  // the setup screen closes
    EXPECT_EQ(f.coordinator->recordingMode(), RecordingMode::editLater);
}

TEST(SettingsPanel, ImportAsksFirstAndOnlyImportStyleOpensThePackageChooser) {
    struct Case {
        const char* answer;
        std::size_t openPanels;
    };
    const Case cases[] = {{"Cancel", 0}, {"Import Style", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        testing::AppFixture f;
        f.app->setPhase(AppPhase::editing());
        SettingsPanel panel(f.editor());
        panel.show();
        QTest::mouseClick(panel.importButton(), Qt::LeftButton);
        EXPECT_TRUE(f.panels.openRequests.empty());  // nothing is read before the answer
        QMessageBox* box = panel.importConfirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Apply this look now and use it for future recordings?");
        ASSERT_TRUE(buttonTitled(box, "Import Style"));
        ASSERT_TRUE(buttonTitled(box, "Cancel"));
        buttonTitled(box, c.answer)->click();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

        EXPECT_EQ(panel.importConfirmation(), nullptr);
        EXPECT_EQ(f.panels.openRequests.size(), c.openPanels);
        // The chooser answers "cancelled": nothing is applied, sent or reported.
        EXPECT_TRUE(f.analyticsClient.events.empty());
        EXPECT_FALSE(f.app->errorMessage());
        EXPECT_EQ(f.editor().undoDepth(), 0u);
    }
}

}  // namespace
}  // namespace zelvo
