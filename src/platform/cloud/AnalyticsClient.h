#pragma once
// The usage-analytics client as the program uses it: a main instance with a project token and a
// flush interval, a server address, super properties, tracked events, an identified user with people
// properties, and opting out or in. Thread: main thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace zelvo {

using AnalyticsValue = std::variant<std::string, std::int64_t, double, bool>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue>;

struct AnalyticsClientOptions {
    std::string token;
    std::chrono::seconds flushInterval{60};
    bool optOutByDefault = false;
};

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void initialize(const AnalyticsClientOptions& options) = 0;
    virtual void setServerUrl(const std::string& url) = 0;
    virtual void registerSuperProperties(const AnalyticsProperties& properties) = 0;
    virtual void track(const std::string& event, const AnalyticsProperties& properties) = 0;
    virtual void identify(const std::string& distinctId) = 0;
    virtual void setPeopleProperties(const AnalyticsProperties& properties) = 0;
    virtual void optOutTracking() = 0;
    virtual void optInTracking() = 0;
};

}  // namespace zelvo
