#include <gtest/gtest.h>

#include <QSignalSpy>

#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using testing::AppFixture;

TEST(AppState, StartsInSetupWithTheDefaultsAndTheEditorPointingBack) {
    AppFixture f;
    EXPECT_EQ(f.app->phase(), AppPhase::setup());
    EXPECT_EQ(f.app->instantSetupReturnPhase(), AppPhase::setup());
    EXPECT_EQ(f.app->exportSettings(), ExportSettings{});
    EXPECT_EQ(f.app->exportSettings().resolution, (VideoResolution{1920, 1080}));
    EXPECT_EQ(f.app->exportSettings().audioBitrate, 320000);
    EXPECT_DOUBLE_EQ(f.app->exportSettings().ducking.duckingLevel, 0.15);
    EXPECT_EQ(f.app->updateMessage(), "A new version is required to continue using the app.");
    EXPECT_FALSE(f.app->errorMessage());
    EXPECT_FALSE(f.app->hasCompletedOnboarding());
    EXPECT_EQ(f.editor().appState(), f.app.get());
}

TEST(AppState, ReadsTheOnboardingFlagFromTheStore) {
    AppFixture f;
    f.store->setBool(AppState::kOnboardingKey, true);
    f.makeApp();
    EXPECT_TRUE(f.app->hasCompletedOnboarding());
}

TEST(AppState, PhasesCompareByCaseAndCountdownSeconds) {
    EXPECT_EQ(AppPhase::countdown(3), AppPhase::countdown(3));
    EXPECT_NE(AppPhase::countdown(3), AppPhase::countdown(2));
    EXPECT_NE(AppPhase::countdown(0), AppPhase::setup());
    EXPECT_EQ(AppPhase::editing().toString(), "editing");
    EXPECT_EQ(AppPhase::countdown(2).toString(), "countdown(2)");
}

TEST(AppState, PassesOnNoticesOfTheEditorItsTimelineAndTheCoordinator) {
    AppFixture f;
    QSignalSpy spy(f.app.get(), &AppState::changed);
    auto tracks = f.editor().timeline().tracks();
    tracks.push_back(Track{});
    f.editor().timeline().setTracks(tracks);
    EXPECT_EQ(spy.count(), 1);
    f.editor().setShowCaptions(false);
    EXPECT_EQ(spy.count(), 2);
    f.coordinator->setRecordingMode(RecordingMode::instant);
    EXPECT_EQ(spy.count(), 3);

    // A timeline that replaces the old one is watched at once.
    f.editor().setTimeline(std::make_unique<Timeline>(5));
    spy.clear();
    f.editor().timeline().setDuration(6);
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppState, AReplacingEditorIsWatchedAndPointsBack) {
    AppFixture f;
    auto replaced = f.app->makeEditorState();
    EditorState* second = replaced.get();
    QSignalSpy editors(f.app.get(), &AppState::editorStateChanged);
    f.app->setEditorState(std::move(replaced));
    EXPECT_EQ(&f.editor(), second);
    EXPECT_EQ(second->appState(), f.app.get());
    EXPECT_EQ(editors.count(), 1);

    QSignalSpy spy(f.app.get(), &AppState::changed);
    second->setShowCaptions(false);
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppState, SignInWritesThroughTheAuthenticationInterface) {
    AppFixture f;
    AuthenticationState& auth = *f.app;
    QSignalSpy spy(f.app.get(), &AppState::isAuthenticatedChanged);
    auth.setAuthUser(AuthUser{"uid", std::string("a@b.c"), std::nullopt, AuthProvider::emailLink});
    auth.setIsAuthenticated(true);
    auth.setIsSessionRestored(true);
    auth.setNeedsReAuth(false);
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_TRUE(f.app->isSessionRestored());
    EXPECT_EQ(f.app->authUser()->uid, "uid");
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace zelvo
