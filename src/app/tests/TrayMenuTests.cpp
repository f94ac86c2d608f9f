#include "RoleTestSupport.h"
#include "app/TrayMenu.h"
#include "recording/RecordingSettings.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace zelvo {
namespace {

using testing::settle;

struct TrayMenuTest : ::testing::Test {
    testing::RoleParts f;
    std::shared_ptr<test::FakeScreenCapture> screen = std::make_shared<test::FakeScreenCapture>();
    PermissionProbes probes{screen, std::make_shared<test::FakeVideoCapture>(),
                            std::make_shared<test::FakeAudioCapture>(), ProbeExecution::inline_};
    std::vector<std::string> done;

    std::unique_ptr<TrayMenu> makeTray(bool available) {
        TrayActions actions;
        actions.showMainWindow = [this] { done.push_back("show"); };
        actions.quit = [this] { done.push_back("quit"); };
        actions.launchWindowPicker = [this](const QDateTime& at) { done.push_back(at.isValid() ? "window" : "?"); };
        actions.launchAreaSelector = [this](const QDateTime& at) { done.push_back(at.isValid() ? "area" : "?"); };
        auto tray = std::make_unique<TrayMenu>(*f.state, f.app.defaults, f.app.services.analytics, probes,
                                               f.app.timers, available, std::move(actions));
        tray->rebuild();
        return tray;
    }
    static QAction* action(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_F(TrayMenuTest, TheTakesAreOfferedOutsideTheEditorOnly) {
    const auto tray = makeTray(true);
    const QStringList takes{"Record Display", "Record Window", "Record Area"};
    for (const AppPhase& phase : {AppPhase::setup(), AppPhase::editing(), AppPhase::exporting()}) {
        f.state->setPhase(phase);
        tray->rebuild();
        const bool offered = phase.kind == AppPhase::Kind::setup;
        for (const QString& take : takes) EXPECT_EQ(action(tray->menu(), take) != nullptr, offered) << take.toStdString();
        EXPECT_NE(action(tray->menu(), "Open Zelvo"), nullptr);
        EXPECT_NE(action(tray->menu(), "Quit Zelvo"), nullptr);
    }
}

TEST_F(TrayMenuTest, PickingAWindowOrAnAreaShowsTheBarThenAsksItAfterTheDelay) {
    const auto tray = makeTray(true);
    action(tray->menu(), "Record Window")->trigger();
    EXPECT_EQ(done, std::vector<std::string>{"show"});
    f.app.timers.advance(TrayMenu::kLaunchNoticeDelay);
    action(tray->menu(), "Record Area")->trigger();
    f.app.timers.advance(TrayMenu::kLaunchNoticeDelay);
    action(tray->menu(), "Quit Zelvo")->trigger();
    EXPECT_EQ(done, (std::vector<std::string>{"show", "window", "show", "area", "quit"}));
    EXPECT_EQ(f.app.takeEvents(), (std::vector<std::string>{R"(track Menu Bar Record Clicked {"type":"window"})",
                                                            R"(track Menu Bar Record Clicked {"type":"area"})",
                                                            "track Menu Bar Quit Clicked {}"}));
}

TEST_F(TrayMenuTest, RecordingTheDisplayStartsOnlyWhenADisplayIsThereAndNothingRuns) {
    const auto tray = makeTray(true);
    f.coordinator->source = ScreenSourceKind::window;
    action(tray->menu(), "Record Display")->trigger();
    EXPECT_EQ(f.coordinator->source, ScreenSourceKind::fullDisplay);
    f.state->setPhase(AppPhase::countdown(2));
    f.app.timers.advance(TrayMenu::kDisplayRecordingDelay);
    settle();
    EXPECT_EQ(f.state->phase(), AppPhase::countdown(2));  // left alone
}

TEST_F(TrayMenuTest, TheItemShowsWhereATrayExistsAndTheSettingsWantIt) {
    struct Case {
        bool available;
        bool setting;
        bool hideWhileRecording;
        AppPhase phase;
        bool shown;
    };
    const std::vector<Case> cases{
        {true, true, true, AppPhase::setup(), true},
        {false, true, true, AppPhase::setup(), false},
        {true, false, true, AppPhase::setup(), false},
        {true, true, true, AppPhase::recording(), false},
        {true, true, true, AppPhase::countdown(3), false},
        {true, true, false, AppPhase::recording(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.available << c.setting << c.hideWhileRecording);
        f.app.defaults.setBool(TrayMenu::kShowTrayIconKey, c.setting);
        RecordingSettings settings;
        loadRecordingSettings(f.app.defaults, settings);
        settings.hideTrayIconWhileRecording = c.hideWhileRecording;
        saveRecordingSettings(f.app.defaults, settings);
        f.state->setPhase(c.phase);
        const auto tray = makeTray(c.available);
        tray->update();
        EXPECT_EQ(tray->isShown(), c.shown);
        tray->hide();
        EXPECT_FALSE(tray->isShown());
        f.state->setPhase(AppPhase::setup());
    }
}

}  // namespace
}  // namespace zelvo
