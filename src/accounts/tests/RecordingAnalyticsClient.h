#pragma once
// An analytics client that records every call as one line, for the service's tests.

#include "platform/cloud/AnalyticsClient.h"
#include "platform/cloud/HttpAnalyticsClient.h"

#include <string>
#include <vector>

namespace zelvo::testing {

class RecordingAnalyticsClient final : public AnalyticsClient {
public:
    void initialize(const AnalyticsClientOptions& options) override {
        calls.push_back("initialize " + options.token + " " + std::to_string(options.flushInterval.count()));
    }
    void setServerUrl(const std::string& url) override { calls.push_back("server " + url); }
    void registerSuperProperties(const AnalyticsProperties& p) override {
        calls.push_back("super " + analyticsJson(p).dump());
    }
    void track(const std::string& event, const AnalyticsProperties& p) override {
        calls.push_back("track " + event + " " + analyticsJson(p).dump());
    }
    void identify(const std::string& id) override { calls.push_back("identify " + id); }
    void setPeopleProperties(const AnalyticsProperties& p) override {
        calls.push_back("people " + analyticsJson(p).dump());
    }
    void optOutTracking() override { calls.push_back("optOut"); }
    void optInTracking() override { calls.push_back("optIn"); }

    std::vector<std::string> calls;
};

}  // namespace zelvo::testing
