#include "accounts/AnalyticsService.h"

#include "platform/core/UserDefaults.h"

namespace zelvo {
namespace {

constexpr const char* kTarget = "Orvana";

}  // namespace

AnalyticsService::AnalyticsService(AnalyticsClient& client, UserDefaults& defaults, TimerSource& timers,
                                   std::string token, std::string serverUrl)
    : client_(client),
      defaults_(defaults),
      timers_(timers),
      token_(std::move(token)),
      serverUrl_(std::move(serverUrl)) {}

void AnalyticsService::initialize() {
    client_.initialize(AnalyticsClientOptions{token_, kFlushInterval, false});
    client_.setServerUrl(serverUrl_);
    client_.registerSuperProperties({{"target", std::string(kTarget)}});
    if (isOptedOut()) client_.optOutTracking();
}

bool AnalyticsService::isOptedOut() const { return defaults_.boolValue(kOptOutKey, false); }

void AnalyticsService::track(AnalyticsEvent event, const AnalyticsProperties& properties) {
    if (isOptedOut()) return;
    client_.track(std::string(rawValue(event)), properties);
}

void AnalyticsService::identify(const std::string& uid, const std::optional<std::string>& email,
                                AuthProvider provider) {
    if (isOptedOut()) return;
    client_.identify(uid);
    AnalyticsProperties people{{"auth_provider", std::string(rawValue(provider))},
                               {"target", std::string(kTarget)}};
    if (email) people.emplace("$email", *email);
    client_.setPeopleProperties(people);
}

void AnalyticsService::setOptOut(bool optOut) {
    defaults_.setBool(kOptOutKey, optOut);
    if (optOut) {
        client_.optOutTracking();
    } else {
        client_.optInTracking();
    }
}

void AnalyticsService::trackDebounced(AnalyticsEvent event, const AnalyticsProperties& properties,
                                      std::chrono::nanoseconds delay) {
    if (isOptedOut()) return;
    const std::string name(rawValue(event));
    // Replacing the handle cancels the send it was waiting for; the service's end cancels them all.
    debounceTimers_[name] = timers_.start(delay, TimerRepeat::once, [this, event, properties] {
        if (isOptedOut()) return;
        track(event, properties);
    });
}

}  // namespace zelvo
