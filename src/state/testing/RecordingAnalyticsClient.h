#pragma once
// An analytics client that keeps every tracked event with its properties, for the state tests.
// Thread: the test's thread.

#include <string>
#include <vector>

#include "platform/cloud/AnalyticsClient.h"

namespace zelvo::testing {

class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    struct Event {
        std::string name;
        AnalyticsProperties properties;
    };

    void initialize(const AnalyticsClientOptions&) override {}
    void setServerUrl(const std::string&) override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}
    void track(const std::string& event, const AnalyticsProperties& properties) override {
        events.push_back({event, properties});
    }
    void identify(const std::string&) override {}
    void setPeopleProperties(const AnalyticsProperties&) override {}
    void optOutTracking() override {}
    void optInTracking() override {}

    // The events named `name`, in order.
    std::vector<Event> named(const std::string& name) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }

    std::vector<Event> events;
};

}  // namespace zelvo::testing
