// Which session the program finds itself in, and which cursor mode it asks the portal for.

#include "platform/capture/DesktopSession.h"
#include "platform/capture/ScreenCastPortal.h"

#include <gtest/gtest.h>

#include <map>

namespace zelvo {
namespace {

TEST(DesktopSessionTest, TheSessionKindComesFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> environment;
        DesktopSession expected;
    };
    const Case cases[] = {
        {{}, DesktopSession::X11},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, DesktopSession::Wayland},
        {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, DesktopSession::X11},
        {{{"XDG_SESSION_TYPE", "wayland"}}, DesktopSession::Wayland},
        {{{"XDG_SESSION_TYPE", "tty"}}, DesktopSession::X11},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_SESSION_TYPE", "x11"}}, DesktopSession::Wayland},
    };
    for (const auto& c : cases) {
        const auto session = detectDesktopSession([&](const char* name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
        EXPECT_EQ(session, c.expected) << ::testing::PrintToString(c.environment);
    }
}

TEST(ScreenCastPortalTest, TheCursorIsDrawnOnlyWhenAskedAndElseComesAsMetadataWhereOffered) {
    using Mode = wayland::PortalCursorMode;
    struct Case {
        std::uint32_t offered;
        bool showCursor;
        Mode expected;
    };
    const Case cases[] = {
        {7, true, Mode::Embedded}, {7, false, Mode::Metadata}, {3, false, Mode::Hidden},
        {3, true, Mode::Embedded}, {5, true, Mode::Metadata},  {1, true, Mode::Hidden},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wayland::ScreenCastPortal::cursorModeFor({4, 3, c.offered}, c.showCursor), c.expected)
            << "offered " << c.offered << " show " << c.showCursor;
    }
}

}  // namespace
}  // namespace zelvo
