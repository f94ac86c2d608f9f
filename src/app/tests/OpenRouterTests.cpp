#include "app/OpenRequest.h"
#include "app/OpenRouter.h"
#include "app/QuitFlow.h"
#include "app/UnsavedChanges.h"
#include "RoleTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace zelvo {
namespace {

using testing::settle;

struct OpenRouterTest : ::testing::Test {
    testing::RoleParts f;
    UnsavedChanges unsaved{*f.state};
    std::vector<QuitQuestion> asked;
    QuitAnswer answer = QuitAnswer::keepRunning;
    QuitFlow quit{*f.state, unsaved, f.panels,
                  [this](QuitQuestion question) {
                      asked.push_back(question);
                      return answer;
                  },
                  [] {}};
    OpenRouter router{*f.state, f.app.services, quit, unsaved, f.folders};

    OpenRouterTest() {
        QObject::connect(f.state.get(), &AppState::phaseChanged, &router, &OpenRouter::openPendingDocuments);
    }
    // A project that is not there: opening it shows why.
    QUrl missingProject() const {
        return QUrl::fromLocalFile(QString::fromStdString((f.root / "Gone.").string()) + kProjectExtension);
    }
    // Opening reads on a worker: waits a bounded while for it to be tried.
    bool triedToOpenSoon() const {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!triedToOpen() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return triedToOpen();
    }
    bool triedToOpen() const {
        return f.state->errorMessage() && f.state->errorMessage()->rfind("Failed to open project", 0) == 0;
    }
};

TEST_F(OpenRouterTest, OnlyLocalPackagesOfOurKindsAreOpened) {
    for (const QUrl& url : {QUrl("https://example.com/Demo.orvana"), QUrl::fromLocalFile("/tmp/notes.txt"),
                            QUrl("zelvo://something-else")}) {
        SCOPED_TRACE(url.toString().toStdString());
        router.handleOpenUrl(url);
        settle();
        EXPECT_FALSE(f.state->errorMessage());
    }
    router.openUrls({missingProject()});
    EXPECT_TRUE(triedToOpenSoon());
}

TEST_F(OpenRouterTest, ADocumentThatArrivesDuringATakeWaitsForItsEnd) {
    for (const AppPhase& capturing : {AppPhase::countdown(3), AppPhase::recording()}) {
        f.state->setErrorMessage(std::nullopt);
        f.state->setPhase(capturing);
        router.openProjectFile(missingProject());
        settle();
        EXPECT_FALSE(triedToOpen());
        f.state->setPhase(AppPhase::setup());
        EXPECT_TRUE(triedToOpenSoon());
    }
}

TEST_F(OpenRouterTest, UnsavedWorkIsAskedAboutAndKeptWhenTheUserSaysSo) {
    f.state->setPhase(AppPhase::editing());
    f.state->editorState().setShowCaptions(!f.state->editorState().showCaptions());
    router.openProjectFile(missingProject());
    settle();
    EXPECT_EQ(asked, std::vector<QuitQuestion>{QuitQuestion::unsavedChanges});
    EXPECT_FALSE(triedToOpen());
}

}  // namespace
}  // namespace zelvo
