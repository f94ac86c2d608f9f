#pragma once
// The analytics client over HTTP: events and people updates are queued in memory and sent as JSON
// batches ("/track" and "/engage" under the server address) once per flush interval. A failed
// upload keeps its batch for the next flush; nothing is shown or logged with its contents.
// Thread: main thread.

#include "platform/cloud/AnalyticsClient.h"
#include "platform/cloud/HttpClient.h"
#include "platform/core/TimerSource.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>

namespace zelvo {

class HttpAnalyticsClient final : public AnalyticsClient {
public:
    // At most this many queued entries per kind; the oldest go first when the service is unreachable.
    static constexpr std::size_t kMaxQueued = 1000;
    static constexpr std::size_t kBatchSize = 50;

    HttpAnalyticsClient(HttpClient& http, TimerSource& timers);
    ~HttpAnalyticsClient() override;

    void initialize(const AnalyticsClientOptions& options) override;
    void setServerUrl(const std::string& url) override;
    void registerSuperProperties(const AnalyticsProperties& properties) override;
    void track(const std::string& event, const AnalyticsProperties& properties) override;
    void identify(const std::string& distinctId) override;
    void setPeopleProperties(const AnalyticsProperties& properties) override;
    void optOutTracking() override;
    void optInTracking() override;

    // Sends what is queued now (the timer calls it); one upload at a time.
    void flush();
    std::size_t queuedEvents() const { return events_.size(); }

private:
    QCoro::Task<void> upload();

    HttpClient& http_;
    TimerSource& timers_;
    std::unique_ptr<TimerHandle> flushTimer_;
    AnalyticsClientOptions options_;
    std::string serverUrl_;
    nlohmann::json superProperties_ = nlohmann::json::object();
    std::string distinctId_;
    bool optedOut_ = false;
    bool uploading_ = false;
    // Moves on at every opt-out, so an upload under way does not drop entries queued after it.
    std::uint64_t generation_ = 0;
    std::deque<nlohmann::json> events_;
    std::deque<nlohmann::json> people_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

nlohmann::json analyticsJson(const AnalyticsProperties& properties);

}  // namespace zelvo
