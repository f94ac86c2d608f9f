#include "RoleTestSupport.h"
#include "app/ServiceGraph.h"
#include "platform/core/Error.h"
#include "platform/ui/DesktopNotifier.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(ServiceGraph, TheStateIsBuiltOverTheGivenStoresAndSeams) {
    testing::GraphParts parts;
    ApplicationSetup setup = parts.setup();
    ServiceGraph services(setup, [] { return std::optional<Point>(); });
    AppState& state = services.state();
    EXPECT_EQ(&state.recordingCoordinator(), parts.coordinator);
    EXPECT_EQ(state.editorServices().clock, &parts.shell.app.clock);
    EXPECT_EQ(state.editorServices().timers, &parts.shell.app.timers);
    EXPECT_EQ(&services.folders(), &parts.shell.folders);
    EXPECT_TRUE(services.panelRegistry().missing().empty());
    EXPECT_FALSE(services.panelRegistry().railPanels().empty());
    // The sound server is asked for at the first player, not before.
    EXPECT_EQ(parts.audioEngines, 0);
    EXPECT_THROW(services.audioPlayers().makeAudioPlayer(parts.shell.root / "tone.wav"), Error);
    EXPECT_EQ(parts.audioEngines, 1);
}

TEST(ServiceGraph, TheExportKeepsTheEffectsGivenAndTakesTheDesktopsForTheRest) {
    testing::GraphParts parts;
    ApplicationSetup setup = parts.setup();
    ServiceGraph services(setup, [] { return std::optional<Point>(); });
    std::vector<std::string> notified;
    ExportEffects given;
    given.notify = [&](const DesktopNotification&) { notified.push_back("given"); };
    const ExportEffects effects = services.desktopExportEffects(std::move(given));
    EXPECT_TRUE(effects.chooseLocation && effects.playCompletionSound && effects.reveal && effects.copyToClipboard &&
                effects.makeService);
    effects.notify(DesktopNotification{});
    EXPECT_EQ(notified, std::vector<std::string>{"given"});
}

}  // namespace
}  // namespace zelvo
