#include "RoleTestSupport.h"
#include "app/CommandDispatcher.h"
#include "app/QuitFlow.h"
#include "app/UnsavedChanges.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>

namespace zelvo {
namespace {

using Kind = AppPhase::Kind;
using testing::settle;

struct CommandDispatcherTest : ::testing::Test {
    testing::RoleParts f;
    std::shared_ptr<test::FakeScreenCapture> screen = std::make_shared<test::FakeScreenCapture>();
    PermissionProbes probes{screen, std::make_shared<test::FakeVideoCapture>(),
                            std::make_shared<test::FakeAudioCapture>(), ProbeExecution::inline_};
    UnsavedChanges unsaved{*f.state};
    int finished = 0;
    QuitFlow quit{*f.state, unsaved, f.panels, [](QuitQuestion) { return QuitAnswer::quit; },
                  [this] { ++finished; }};
    QWidget window;
    std::vector<CaptureWindow> recorded;
    CommandDispatcher commands{CommandTargets{*f.state, f.app.services, probes, quit, window,
                                              OwnApplication{"zelvo", 4242},
                                              [this](const CaptureWindow& w) { recorded.push_back(w); }}};
};

TEST_F(CommandDispatcherTest, ACommandRunsOnlyInItsPhaseAndSendsItsEventFirst) {
    struct Case {
        AppCommand command;
        AppPhase phase;
        AppPhase after;
        std::size_t events;
    };
    const std::vector<Case> cases{
        {AppCommand::exportMovie, AppPhase::editing(), AppPhase::exporting(), 0},
        {AppCommand::exportMovie, AppPhase::setup(), AppPhase::setup(), 0},
        {AppCommand::saveProject, AppPhase::setup(), AppPhase::setup(), 0},
        {AppCommand::stopRecording, AppPhase::setup(), AppPhase::setup(), 0},
        {AppCommand::recordFullDisplay, AppPhase::editing(), AppPhase::editing(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(commandSpec(c.command).title);
        f.state->setPhase(c.phase);
        f.coordinator->source = ScreenSourceKind::window;
        commands.run(c.command);
        settle();
        EXPECT_EQ(f.state->phase(), c.after);
        EXPECT_EQ(f.app.takeEvents().size(), c.events);
        EXPECT_EQ(f.coordinator->source, ScreenSourceKind::window);
        f.state->setPhase(AppPhase::setup());
    }
}

TEST_F(CommandDispatcherTest, RecordingTheFullDisplayPointsTheCoordinatorAtIt) {
    f.coordinator->source = ScreenSourceKind::window;
    commands.run(AppCommand::recordFullDisplay);
    settle();
    EXPECT_EQ(f.coordinator->source, ScreenSourceKind::fullDisplay);
    EXPECT_EQ(f.app.takeEvents().size(), 1u);
}

TEST_F(CommandDispatcherTest, ExportIsNotOpenedAgainWhileOneRunsAndQuitGoesThroughTheQuitFlow) {
    f.state->setPhase(AppPhase::editing());
    f.state->setIsBackgroundExporting(true);
    commands.run(AppCommand::exportMovie);
    EXPECT_EQ(f.state->phase(), AppPhase::editing());
    f.state->setIsBackgroundExporting(false);
    f.state->setPhase(AppPhase::setup());
    commands.run(AppCommand::quit);
    EXPECT_EQ(finished, 1);
}

TEST_F(CommandDispatcherTest, RecordingTheOwnWindowHandsItToTheRecorder) {
    CaptureWindow ours;
    ours.windowID = 7;
    ours.owningApplication = CaptureApplication{"Zelvo", "zelvo", 4242};
    ours.isOnScreen = true;
    screen->content.windows = {ours};
    commands.run(AppCommand::recordZelvoWindow);
    settle();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded.front().windowID, 7u);
}


TEST_F(CommandDispatcherTest, UndoWithAControlFocusedThatHasNoUndoIsTheEditorsAndLogsNothing) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings << text;
    });
    f.state->setPhase(AppPhase::editing());
    EditorState& editor = f.state->editorState();
    editor.pushUndo();
    auto* slider = new QSlider(Qt::Horizontal, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    slider->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), slider);
    commands.run(AppCommand::undo);
    settle();
    qInstallMessageHandler(previous);
    EXPECT_EQ(editor.undoDepth(), 0u);
    EXPECT_TRUE(warnings.filter(QStringLiteral("No such method")).isEmpty()) << warnings.join('\n').toStdString();
    f.state->setPhase(AppPhase::setup());
}

}  // namespace
}  // namespace zelvo
