#include "RoleTestSupport.h"
#include "app/RootView.h"
#include "app/ScreenRouter.h"
#include "app/ServiceGraph.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

namespace zelvo {
namespace {

TEST(ScreenRouter, EachScreenGetsItsViewAndTheBarsNeedTheDesktopRecorder) {
    testing::GraphParts parts;
    ApplicationSetup setup = parts.setup();
    ServiceGraph services(setup, [] { return std::optional<Point>(); });
    QWidget window;
    std::vector<std::string> done;
    ScreenRouter router(
        ScreenParts{services, parts.shell.app.services, parts.shell.probes, setup.privacy, parts.shell.app.timers,
                    parts.shell.app.defaults, setup.controlBarSources, setup.overlays},
        ScreenActions{[&] { done.push_back("quit"); }, [&] { done.push_back("hide"); }, [&] { return &window; },
                      [] { return std::vector<QMenu*>(); }});
    using S = RootScreen;
    const std::vector<std::pair<S, const char*>> cases{
        {S::forceUpdate, "zelvo::ForceUpdateView"},
        {S::signIn, "zelvo::SignInView"},
        {S::onboarding, "zelvo::OnboardingView"},
        {S::editor, "zelvo::EditorView"},
        {S::editorWithExport, "zelvo::EditorView"},
        {S::instantSetup, "zelvo::InstantSetupView"},
        {S::instantResult, "zelvo::InstantResultView"},
        // The fake coordinator drives no bar of its own: the phase is only named.
        {S::floatingBar, "zelvo::PhasePlaceholder"},
        {S::countdownBar, "zelvo::PhasePlaceholder"},
        {S::recordingBar, "zelvo::PhasePlaceholder"},
    };
    QWidget host;
    for (const auto& [screen, view] : cases) {
        SCOPED_TRACE(screenName(screen));
        QWidget* made = router.make(screen, &host);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), view);
        EXPECT_EQ(made->parentWidget(), &host);
        delete made;
    }
    EXPECT_EQ(router.make(S::black, &host), nullptr);
    EXPECT_TRUE(done.empty());
}

}  // namespace
}  // namespace zelvo
