#include "app/QuitFlow.h"
#include "app/UnsavedChanges.h"
#include "state/testing/AppFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

namespace zelvo {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(QuitFlow, AsksOnlyTheUserAndEndsOnceTheTakeIsStopped) {
    struct Case {
        const char* name;
        AppPhase phase;
        QuitOrigin origin;
        QuitAnswer answer;
        std::vector<QuitQuestion> asked;
        int finished;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"idle", AppPhase::setup(), QuitOrigin::user, QuitAnswer::keepRunning, {}, 1, {}},
        {"take kept running", AppPhase::recording(), QuitOrigin::user, QuitAnswer::keepRunning,
         {QuitQuestion::recordingInProgress}, 0, {}},
        {"take stopped", AppPhase::recording(), QuitOrigin::user, QuitAnswer::quit,
         {QuitQuestion::recordingInProgress}, 1, {"stop"}},
        {"system stops the take unasked", AppPhase::recording(), QuitOrigin::system, QuitAnswer::keepRunning, {},
         1, {"stop"}},
        {"countdown discarded", AppPhase::countdown(3), QuitOrigin::user, QuitAnswer::keepRunning, {}, 1,
         {"discard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::AppFixture f;
        UnsavedChanges changes(*f.app);
        std::vector<QuitQuestion> questions;
        int ends = 0;
        QuitFlow flow(*f.app, changes, f.panels,
                      [&](QuitQuestion question) {
                          questions.push_back(question);
                          return c.answer;
                      },
                      [&] { ++ends; });
        QObject::connect(f.app.get(), &AppState::phaseChanged, &flow, &QuitFlow::phaseChanged);
        f.app->setPhase(c.phase);
        flow.requestQuit(c.origin);
        settle();
        EXPECT_EQ(questions, c.asked);
        EXPECT_EQ(ends, c.finished);
        EXPECT_EQ(f.coordinator->calls, c.calls);
    }
}

struct QuitFlowTest : ::testing::Test {
    testing::AppFixture f;
    UnsavedChanges unsaved{*f.app};
    std::vector<QuitQuestion> asked;
    QuitAnswer answer = QuitAnswer::quit;
    int finished = 0;
    QuitFlow quit{*f.app, unsaved, f.panels,
                  [this](QuitQuestion question) {
                      asked.push_back(question);
                      return answer;
                  },
                  [this] { ++finished; }};

    QuitFlowTest() {
        QObject::connect(f.app.get(), &AppState::phaseChanged, &quit, &QuitFlow::phaseChanged);
    }
    void editUnsaved() {
        f.app->setPhase(AppPhase::editing());
        f.editor().setShowCaptions(!f.editor().showCaptions());
    }
};

TEST_F(QuitFlowTest, AnEndingSessionWaitsWhileTheTakeIsFinished) {
    f.coordinator->stopLatch.hold();
    f.app->setPhase(AppPhase::recording());
    EXPECT_TRUE(quit.endSession());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(finished, 0);
    quit.requestQuit();  // a second request while the take stops changes nothing
    f.coordinator->stopLatch.release();
    settle();
    EXPECT_EQ(finished, 1);
}

TEST_F(QuitFlowTest, UnsavedChangesAreAskedAboutBeforeAnotherProjectReplacesThem) {
    int replaced = 0;
    quit.askBeforeReplacingProject([&] { ++replaced; });
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(asked.empty());

    editUnsaved();
    ASSERT_TRUE(quit.hasUnsavedChanges());
    answer = QuitAnswer::keepRunning;
    quit.askBeforeReplacingProject([&] { ++replaced; });
    EXPECT_EQ(replaced, 1);
    answer = QuitAnswer::quit;
    quit.askBeforeReplacingProject([&] { ++replaced; });
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(asked, (std::vector<QuitQuestion>{QuitQuestion::unsavedChanges, QuitQuestion::unsavedChanges}));

    // Saving with the panel, which the user cancels, goes no further.
    answer = QuitAnswer::saveAndQuit;
    quit.askBeforeReplacingProject([&] { ++replaced; });
    settle();
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(f.panels.saveRequests.size(), 1u);
    EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace zelvo
