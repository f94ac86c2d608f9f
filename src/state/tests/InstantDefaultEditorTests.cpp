// Editing the Instant default layout from the editor: the five steps in order, and the recording
// mode the user had comes back when the setup closes.

#include <gtest/gtest.h>

#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using testing::AppFixture;

TEST(InstantDefaultEditor, OpensTheSetupForTheDefaultAndSendsItsEvent) {
    for (bool optedOut : {false, true}) {
        SCOPED_TRACE(optedOut ? "opted out" : "events on");
        AppFixture f;
        f.store->setBool(AnalyticsService::kOptOutKey, optedOut);
        f.app->setPhase(AppPhase::editing());
        f.app->openInstantDefaultEditor(AppPhase::editing());

        EXPECT_EQ(f.coordinator->recordingMode(), RecordingMode::instant);
        EXPECT_TRUE(f.app->instantSetupEditingDefault());
        EXPECT_EQ(f.app->instantSetupReturnPhase(), AppPhase::editing());
        EXPECT_EQ(f.app->phase(), AppPhase::instantSetup());
        EXPECT_EQ(f.analyticsClient.named("Instant Setup Opened").size(), optedOut ? 0u : 1u);
    }
}

TEST(InstantDefaultEditor, ClosingTheSetupPutsBackTheRecordingMode) {
    for (RecordingMode before : {RecordingMode::editLater, RecordingMode::instant}) {
        SCOPED_TRACE(before == RecordingMode::instant ? "was instant" : "was edit later");
        AppFixture f;
        f.coordinator->setRecordingMode(before);
        f.app->openInstantDefaultEditor(AppPhase::editing());
        // Opening it twice (a second "Edit" before leaving) still remembers the first mode.
        f.app->openInstantDefaultEditor(AppPhase::editing());
        EXPECT_EQ(f.coordinator->recordingMode(), RecordingMode::instant);

        // What the setup screen does when it is left.
        f.app->setInstantSetupEditingDefault(false);
        EXPECT_EQ(f.coordinator->recordingMode(), before);

        // Later changes of the flag leave the mode to whoever sets it.
        f.coordinator->setRecordingMode(RecordingMode::instant);
        f.app->setInstantSetupEditingDefault(true);
        f.app->setInstantSetupEditingDefault(false);
        EXPECT_EQ(f.coordinator->recordingMode(), RecordingMode::instant);
    }
}

}  // namespace
}  // namespace zelvo
