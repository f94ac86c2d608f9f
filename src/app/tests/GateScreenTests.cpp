#include "AppTestSupport.h"
#include "app/CardFrame.h"
#include "app/ForceUpdateView.h"
#include "app/OnboardingView.h"
#include "app/PermissionProbes.h"
#include "app/PermissionRow.h"
#include "app/PermissionsPopover.h"
#include "app/PrivacySettings.h"
#include "ui/Theme.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

namespace zelvo {
namespace {

using test::FakeAudioCapture;
using test::FakeScreenCapture;
using test::FakeVideoCapture;

CaptureDisplay display() {
    CaptureDisplay d;
    d.displayID = 1;
    d.name = "HDMI-1";
    d.frame = Rect{0, 0, 1920, 1080};
    d.pixelWidth = 1920;
    d.pixelHeight = 1080;
    d.isPrimary = true;
    return d;
}

class GateScreenTest : public ::testing::Test {
protected:
    testing::AppTestServices app;
    std::shared_ptr<FakeScreenCapture> screen = std::make_shared<FakeScreenCapture>();
    std::shared_ptr<FakeVideoCapture> camera = std::make_shared<FakeVideoCapture>();
    std::shared_ptr<FakeAudioCapture> microphone = std::make_shared<FakeAudioCapture>();
    PermissionProbes probes{screen, camera, microphone, ProbeExecution::inline_};
    std::vector<SettingsCommand> opened;
    PrivacySettings settings{"GNOME",
                             [this](const SettingsCommand& c) {
                                 opened.push_back(c);
                                 return true;
                             },
                             [](const QString&) { return true; }};
    PermissionServices services{app.services.analytics, probes, settings, app.timers};

    void grantNothing() {
        screen->access = CapturePermission::Denied;
        screen->failingContentRequests = 1000;
        camera->access = CapturePermission::Denied;
        microphone->access = CapturePermission::Denied;
    }
    void connectCamera() {
        VideoDevice device;
        device.uniqueID = "v4l2:usb-1";
        device.name = "Desk Camera";
        camera->deviceList = {device};
    }
    void grantEverything() {
        screen->access = CapturePermission::Authorized;
        screen->content.displays = {display()};
        connectCamera();
        camera->access = CapturePermission::Authorized;
        microphone->access = CapturePermission::Authorized;
    }
};

TEST(ScreenPermissionTable, FollowsTheProbeAndThePreflight) {
    struct Case {
        std::optional<std::size_t> displays;
        bool preflight;
        ScreenPermissionFlags expected;
    };
    const ScreenPermissionFlags before{true, true};
    const std::vector<Case> cases{
        {2, false, {true, false}},
        {1, true, {true, false}},
        {0, true, {false, true}},
        {0, false, {false, false}},
        {std::nullopt, true, {false, true}},
        {std::nullopt, false, before},  // a failed listing without preflight changes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applyScreenProbe(before, ScreenProbe{c.preflight, c.displays}), c.expected)
            << c.preflight << " " << c.displays.value_or(99);
    }
}

TEST(PrivacySettingsPages, OpenTheDesktopsOwnPageWhereOneExists) {
    EXPECT_EQ(privacySettingsCommand(PrivacyPage::camera, "ubuntu:GNOME"),
              (SettingsCommand{"gnome-control-center", {"camera"}}));
    EXPECT_EQ(privacySettingsCommand(PrivacyPage::microphone, "KDE"),
              (SettingsCommand{"systemsettings", {"kcm_pulseaudio"}}));
    EXPECT_EQ(privacySettingsCommand(PrivacyPage::screenCapture, "GNOME"), std::nullopt);
    EXPECT_EQ(privacySettingsCommand(PrivacyPage::camera, "KDE"), std::nullopt);
    EXPECT_EQ(privacySettingsCommand(PrivacyPage::microphone, ""), std::nullopt);
    // Not installed: nothing is started.
    int started = 0;
    const PrivacySettings missing(
        "GNOME", [&](const SettingsCommand&) { return ++started > 0; }, [](const QString&) { return false; });
    EXPECT_FALSE(missing.open(PrivacyPage::camera));
    EXPECT_EQ(started, 0);
}

TEST_F(GateScreenTest, OnboardingWithNothingGrantedIsSkipped) {
    grantNothing();
    bool completed = false;
    OnboardingView view(services, app.defaults, AppVersion{"1.2", "34"}, [&] { completed = true; });
    view.show();
    EXPECT_EQ(app.takeEvents(), std::vector<std::string>{"track Onboarding Started {}"});
    EXPECT_TRUE(view.isPolling());
    EXPECT_EQ(view.finishButton()->text(), "Continue Anyway");
    EXPECT_EQ(view.finishButton()->style(), CardButton::Style::outlined);
    EXPECT_FALSE(view.missingHintLabel()->isHidden());
    EXPECT_TRUE(view.warningLabel()->isHidden());
    // The wrapped lead shows whole.
    QCoreApplication::processEvents();
    int leads = 0;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->text().startsWith("You'll need to turn on")) continue;
        ++leads;
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    EXPECT_EQ(leads, 1);

    view.completeOnboarding();
    EXPECT_EQ(
        app.takeEvents(),
        std::vector<std::string>{
            R"(track Onboarding Skipped {"accessibility":false,"camera":false,"microphone":false,"screen_recording":false})"});
    EXPECT_TRUE(app.defaults.boolValue("hasCompletedOnboarding", false));
    EXPECT_TRUE(completed);
    view.hide();
    EXPECT_FALSE(view.isPolling());
}

TEST_F(GateScreenTest, OnboardingWithEverythingGrantedGetsStarted) {
    grantEverything();
    OnboardingView view(services, app.defaults, AppVersion{}, {});
    view.show();
    EXPECT_TRUE(view.screenRecordingGranted());
    // Direct access follows screen recording at the refresh after the probe saw it.
    EXPECT_FALSE(view.screenBypassGranted());
    EXPECT_EQ(view.finishButton()->text(), "Continue Anyway");
    app.takeEvents();
    app.timers.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(view.screenBypassGranted());
    EXPECT_TRUE(app.takeEvents().empty());  // no "Permission Granted" for screen_bypass, no stream
    EXPECT_TRUE(screen->streams.empty());
    EXPECT_EQ(view.finishButton()->text(), "Get Started");
    EXPECT_EQ(view.finishButton()->style(), CardButton::Style::filled);
    EXPECT_TRUE(view.missingHintLabel()->isHidden());
    view.completeOnboarding();
    EXPECT_EQ(
        app.takeEvents(),
        std::vector<std::string>{
            R"(track Onboarding Completed {"accessibility":false,"camera":true,"microphone":true,"screen_recording":true})"});
}

TEST_F(GateScreenTest, OnboardingReportsAStalePermissionOnceAndClearsItWhenDisplaysReturn) {
    screen->access = CapturePermission::Authorized;  // the display opens but lists no monitor
    OnboardingView view(services, app.defaults, AppVersion{}, {});
    view.show();
    view.requestScreenRecording();  // preflight granted: nothing is opened
    app.timers.advance(std::chrono::milliseconds(3000));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(view.screenPermissionStale());
    EXPECT_FALSE(view.rows()[0]->isGranted());
    EXPECT_EQ(view.warningLabel()->text(), onboardingStaleWarning());
    const std::vector<std::string> events = app.takeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "track Permission Stale Detected {}"), 1);

    screen->content.displays = {display()};
    app.timers.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(view.screenRecordingGranted());
    EXPECT_FALSE(view.screenPermissionStale());
    EXPECT_EQ(app.takeEvents(),
              std::vector<std::string>{R"(track Permission Granted {"permission":"screen_recording"})"});
    // Pressed, and now granted: no hint any more.
    EXPECT_TRUE(view.warningLabel()->isHidden());
}

TEST_F(GateScreenTest, OnboardingRequestsOpenSettingsPagesOrProbeTheScreen) {
    grantNothing();
    screen->failingContentRequests = 0;
    OnboardingView view(services, app.defaults, AppVersion{}, {});
    view.show();
    app.takeEvents();

    view.rows()[2]->toggle()->press();  // camera denied: its page, every time
    view.rows()[2]->toggle()->press();
    EXPECT_EQ(opened, (std::vector<SettingsCommand>{{"gnome-control-center", {"camera"}},
                                                    {"gnome-control-center", {"camera"}}}));
    EXPECT_EQ(app.takeEvents(),
              (std::vector<std::string>{R"(track Permission Requested {"permission":"camera"})",
                                        R"(track Permission Requested {"permission":"camera"})"}));

    view.requestScreenRecording();  // not granted: the screen page 0.5 s later, which X11 lacks
    EXPECT_EQ(view.warningLabel()->text().left(48), "Screen Recording may require you to quit and reo");
    app.timers.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(opened.size(), 2u);

    // Direct access with no display: the event only.
    app.takeEvents();
    view.requestScreenBypass();
    EXPECT_EQ(app.takeEvents(),
              std::vector<std::string>{R"(track Permission Requested {"permission":"screen_bypass"})"});
    EXPECT_FALSE(view.screenBypassGranted());
    // With a display: a stream starts and stops at once.
    screen->content.displays = {display()};
    view.requestScreenBypass();
    EXPECT_TRUE(view.screenBypassGranted());
    ASSERT_EQ(screen->streams.size(), 1u);
    EXPECT_EQ(screen->streams[0]->request().configuration.width, 2);
    EXPECT_TRUE(screen->streams[0]->isStopped());
    // A failing stream is logged and leads to a refresh.
    OnboardingView again(services, app.defaults, AppVersion{}, {});
    screen->startFailure = Error("Zelvo.CaptureError", 3, "The display is gone.");
    testing::LogCapture logs;
    again.requestScreenBypass();
    EXPECT_TRUE(logs.contains("[Onboarding] Screen bypass permission error: The display is gone."));
    EXPECT_FALSE(again.screenBypassGranted());
}

TEST_F(GateScreenTest, TheCameraStepIsDoneOnlyWithACameraThatMayBeOpened) {
    struct Case {
        bool connected;
        CapturePermission access;
        bool granted;
    };
    const Case cases[] = {
        {true, CapturePermission::Authorized, true},
        {false, CapturePermission::Authorized, false},  // nothing to grant without a camera
        {true, CapturePermission::Denied, false},
    };
    for (const Case& c : cases) {
        camera->deviceList.clear();
        if (c.connected) connectCamera();
        camera->access = c.access;
        PermissionsPopover popover(services, [] { return ScreenPermissionFlags{}; });
        popover.show();
        EXPECT_EQ(popover.rows()[1]->isGranted(), c.granted) << c.connected;
        OnboardingView onboarding(services, app.defaults, AppVersion{}, {});
        onboarding.show();
        EXPECT_EQ(onboarding.rows()[2]->isGranted(), c.granted) << c.connected;
    }
}

TEST_F(GateScreenTest, PopoverMirrorsTheApplicationFlags) {
    ScreenPermissionFlags flags{false, true};
    connectCamera();
    camera->access = CapturePermission::Authorized;
    microphone->access = CapturePermission::Denied;
    screen->access = CapturePermission::Authorized;
    PermissionsPopover popover(services, [&] { return flags; });
    popover.show();
    EXPECT_TRUE(popover.isPolling());
    EXPECT_FALSE(popover.rows()[0]->isGranted());
    EXPECT_TRUE(popover.rows()[1]->isGranted());
    EXPECT_FALSE(popover.rows()[1]->toggle()->isEnabled());
    EXPECT_EQ(popover.warningLabel()->text(), popoverStaleWarning());
    popover.rows()[1]->toggle()->press();  // granted: nothing
    EXPECT_TRUE(app.takeEvents().empty());

    flags = {false, false};
    popover.requestScreenRecording();
    EXPECT_EQ(app.takeEvents(),
              std::vector<std::string>{R"(track Permission Requested {"permission":"screen_recording"})"});
    EXPECT_EQ(
        popover.warningLabel()->text(),
        "Screen Recording may require you to quit and reopen Zelvo after the display becomes available; X11 "
        "asks for no permission.");
    flags = {true, false};
    app.timers.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(popover.rows()[0]->isGranted());
    EXPECT_TRUE(popover.warningLabel()->isHidden());
    popover.rows()[2]->toggle()->press();
    EXPECT_EQ(opened.back(), (SettingsCommand{"gnome-control-center", {"microphone"}}));
    popover.hide();
    EXPECT_FALSE(popover.isPolling());
    EXPECT_FALSE(popover.screenRecordingRequested());
}

TEST_F(GateScreenTest, ForceUpdateChoosesTheUpdaterOrTheDownloadPage) {
    struct Case {
        QString feed;
        std::string method;
    };
    const std::vector<Case> cases{{"https://updates.example/appcast.xml", "appcast"},
                                  {"http://updates.example/appcast.xml", "download_page"},
                                  {"https://YOUR_HOSTING/appcast.xml", "download_page"},
                                  {"", "download_page"}};
    for (const Case& c : cases) {
        int checks = 0;
        int quits = 0;
        std::vector<QUrl> pages;
        ForceUpdateView view(
            app.services.analytics,
            ForceUpdateActions{[&] { return c.feed; }, [&] { ++checks; }, "https://zelvo.example/download",
                               [&](const QUrl& url) {
                                   pages.push_back(url);
                                   return true;
                               },
                               [&] { ++quits; }},
            AppVersion{"1.2", ""});
        view.show();
        EXPECT_EQ(app.takeEvents(),
                  std::vector<std::string>{R"(track Force Update Shown {"current_version":"1.2"})"});
        EXPECT_EQ(view.versionLabel()->text(), "v1.2 ()");
        view.updateButton()->clicked();
        EXPECT_EQ(app.takeEvents(),
                  std::vector<std::string>{"track Force Update Clicked {\"method\":\"" + c.method + "\"}"});
        EXPECT_EQ(checks, c.method == "appcast" ? 1 : 0);
        EXPECT_EQ(pages.size(), c.method == "appcast" ? 0u : 1u);
        view.quitButton()->clicked();
        EXPECT_EQ(app.takeEvents(), std::vector<std::string>{"track Force Update Quit {}"});
        EXPECT_EQ(quits, 1);
    }
    EXPECT_EQ(AppVersion{}.line(), "v ()");
}

TEST(ThemeTables, PresetsKeepTheirOrderAndUniqueNames) {
    const auto& gradients = Theme::gradientPresets();
    EXPECT_EQ(gradients.front().name, "Night");
    EXPECT_EQ(gradients.back().name, "Ice");
    const auto& colors = Theme::colorPresets();
    EXPECT_EQ(colors[3].name, "Navy");
    EXPECT_EQ(colors.back().name, "Blush");
    std::set<std::string_view> names;
    for (const auto& c : colors) names.insert(c.name);
    EXPECT_EQ(names.size(), colors.size());
    EXPECT_EQ(Theme::brandPrimary(), QColor(221, 176, 0));
}

}  // namespace
}  // namespace zelvo
