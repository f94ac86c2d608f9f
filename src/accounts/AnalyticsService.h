#pragma once
// Usage events to the analytics service, unless the user opted out ("analyticsOptOut" in the user
// defaults): tracked events, the identified user with people properties, and debounced sends for
// controls that change in bursts. Thread: main thread (debounced sends fire on it).

#include "accounts/AnalyticsEvent.h"
#include "accounts/AuthUser.h"
#include "platform/cloud/AnalyticsClient.h"
#include "platform/core/TimerSource.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelvo {

class UserDefaults;

class AnalyticsService {
public:
    static constexpr const char* kOptOutKey = "analyticsOptOut";
    static constexpr std::chrono::seconds kFlushInterval{60};

    // `token` is the project token and `serverUrl` the service's address (settings).
    AnalyticsService(AnalyticsClient& client, UserDefaults& defaults, TimerSource& timers, std::string token,
                     std::string serverUrl);

    // Once at start-up, before the first event.
    void initialize();
    bool isOptedOut() const;
    void track(AnalyticsEvent event, const AnalyticsProperties& properties = {});
    void identify(const std::string& uid, const std::optional<std::string>& email, AuthProvider provider);
    void setOptOut(bool optOut);
    // Of a burst of calls for one event within `delay` of each other only the last is sent, with its
    // properties, `delay` after it.
    void trackDebounced(AnalyticsEvent event, const AnalyticsProperties& properties,
                        std::chrono::nanoseconds delay);

private:
    AnalyticsClient& client_;
    UserDefaults& defaults_;
    TimerSource& timers_;
    std::string token_;
    std::string serverUrl_;
    std::map<std::string, std::unique_ptr<TimerHandle>, std::less<>> debounceTimers_;
};

}  // namespace zelvo
