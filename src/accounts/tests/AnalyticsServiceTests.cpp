#include "RecordingAnalyticsClient.h"
#include "accounts/AnalyticsService.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace zelvo {
namespace {

using namespace std::chrono_literals;

class AnalyticsServiceTest : public ::testing::Test {
protected:
    std::vector<std::string> tracks() const {
        std::vector<std::string> out;
        for (const std::string& call : client.calls) {
            if (call.starts_with("track ")) out.push_back(call);
        }
        return out;
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("zelvo.conf").toStdString()};
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    testing::RecordingAnalyticsClient client;
    AnalyticsService service{client, defaults, timers, "0123456789abcdef0123456789abcdef",
                             "https://eu.example"};
};

TEST_F(AnalyticsServiceTest, InitialisesTheClientAndTracksWithItsProperties) {
    service.initialize();
    service.track(AnalyticsEvent::appLaunched);
    service.track(AnalyticsEvent::canvasSizeChanged, {{"preset", std::string("16:9 HD")}});
    EXPECT_EQ(client.calls, (std::vector<std::string>{"initialize 0123456789abcdef0123456789abcdef 60",
                                                      "server https://eu.example",
                                                      R"(super {"target":"Orvana"})", "track App Launched {}",
                                                      R"(track Canvas Size Changed {"preset":"16:9 HD"})"}));
    EXPECT_EQ(rawValue(AnalyticsEvent::appError), "Error");
    EXPECT_EQ(rawValue(AnalyticsEvent::demoShowRecordingUIToggled), "Demo Show Recording UI Toggled");
}

TEST_F(AnalyticsServiceTest, AnOptOutBeforeLaunchSendsNothingAtAll) {
    defaults.setBool("analyticsOptOut", true);
    service.initialize();
    service.track(AnalyticsEvent::appLaunched);
    service.identify("uid", "a@example.com", AuthProvider::google);
    service.trackDebounced(AnalyticsEvent::timelineZoomed, {}, 500ms);
    timers.advance(1s);
    EXPECT_EQ(client.calls.back(), "optOut");
    EXPECT_TRUE(tracks().empty());
    EXPECT_EQ(std::count_if(
                  client.calls.begin(), client.calls.end(),
                  [](const std::string& c) { return c.starts_with("identify") || c.starts_with("people"); }),
              0);
}

TEST_F(AnalyticsServiceTest, IdentifiesWithPeoplePropertiesAndNoEmailWhenUnknown) {
    service.identify("uid-1", std::nullopt, AuthProvider::emailLink);
    service.identify("uid-2", "b@example.com", AuthProvider::google);
    EXPECT_EQ(
        client.calls,
        (std::vector<std::string>{
            "identify uid-1", R"(people {"auth_provider":"emailLink","target":"Orvana"})", "identify uid-2",
            R"(people {"$email":"b@example.com","auth_provider":"google.com","target":"Orvana"})"}));
}

TEST_F(AnalyticsServiceTest, ABurstSendsOnlyItsLastCallOneDelayAfterIt) {
    for (int i = 1; i <= 3; ++i) {
        service.trackDebounced(AnalyticsEvent::touchStyleChanged, {{"step", std::int64_t{i}}}, 500ms);
        if (i < 3) timers.advance(200ms);
    }
    service.trackDebounced(AnalyticsEvent::touchGestureEdited, {}, 500ms);
    timers.advance(499ms);
    EXPECT_TRUE(tracks().empty());
    timers.advance(1ms);
    EXPECT_EQ(tracks(), (std::vector<std::string>{R"(track Touch Style Changed {"step":3})",
                                                  "track Touch Gesture Edited {}"}));
    timers.advance(5s);
    EXPECT_EQ(tracks().size(), 2u);
}

TEST_F(AnalyticsServiceTest, OptingOutDropsAPendingSendAndOptingInResumes) {
    service.trackDebounced(AnalyticsEvent::micVolumeChanged, {}, 500ms);
    service.setOptOut(true);
    service.track(AnalyticsEvent::playbackStarted);
    timers.advance(1s);
    EXPECT_TRUE(tracks().empty());
    EXPECT_TRUE(defaults.boolValue("analyticsOptOut", false));
    service.setOptOut(false);
    service.track(AnalyticsEvent::playbackStarted);
    EXPECT_EQ(tracks(), (std::vector<std::string>{"track Playback Started {}"}));
    EXPECT_EQ(client.calls[0], "optOut");
    EXPECT_EQ(client.calls[1], "optIn");
}

}  // namespace
}  // namespace zelvo
