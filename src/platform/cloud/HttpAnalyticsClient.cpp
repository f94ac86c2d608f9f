#include "platform/cloud/HttpAnalyticsClient.h"

#include "platform/cloud/Crypto.h"

#include <chrono>

namespace zelvo {
namespace {

// Literals stay out of co_await expressions: GCC 12 miscompiles them there.
constexpr const char* kJsonType = "application/json";

std::string randomId() {
    const auto bytes = secureRandomBytes(16);
    return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void pushBounded(std::deque<nlohmann::json>& queue, nlohmann::json entry) {
    queue.push_back(std::move(entry));
    while (queue.size() > HttpAnalyticsClient::kMaxQueued) queue.pop_front();
}

}  // namespace

nlohmann::json analyticsJson(const AnalyticsProperties& properties) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : properties) {
        std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
    }
    return out;
}

HttpAnalyticsClient::HttpAnalyticsClient(HttpClient& http, TimerSource& timers)
    : http_(http), timers_(timers), distinctId_(randomId()) {}

HttpAnalyticsClient::~HttpAnalyticsClient() { *alive_ = false; }

void HttpAnalyticsClient::initialize(const AnalyticsClientOptions& options) {
    options_ = options;
    optedOut_ = options.optOutByDefault;
    flushTimer_ = timers_.start(options.flushInterval, TimerRepeat::repeating, [this] { flush(); });
}

void HttpAnalyticsClient::setServerUrl(const std::string& url) { serverUrl_ = url; }

void HttpAnalyticsClient::registerSuperProperties(const AnalyticsProperties& properties) {
    superProperties_.update(analyticsJson(properties));
}

void HttpAnalyticsClient::track(const std::string& event, const AnalyticsProperties& properties) {
    if (optedOut_) return;
    nlohmann::json props = superProperties_;
    props.update(analyticsJson(properties));
    props["token"] = options_.token;
    props["distinct_id"] = distinctId_;
    props["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    props["$insert_id"] = randomId();
    pushBounded(events_, {{"event", event}, {"properties", std::move(props)}});
}

void HttpAnalyticsClient::identify(const std::string& distinctId) {
    if (optedOut_) return;
    distinctId_ = distinctId;
}

void HttpAnalyticsClient::setPeopleProperties(const AnalyticsProperties& properties) {
    if (optedOut_) return;
    pushBounded(
        people_,
        {{"$token", options_.token}, {"$distinct_id", distinctId_}, {"$set", analyticsJson(properties)}});
}

void HttpAnalyticsClient::optOutTracking() {
    optedOut_ = true;
    ++generation_;
    events_.clear();
    people_.clear();
}

void HttpAnalyticsClient::optInTracking() { optedOut_ = false; }

void HttpAnalyticsClient::flush() {
    if (uploading_ || serverUrl_.empty() || (events_.empty() && people_.empty())) return;
    upload();
}

QCoro::Task<void> HttpAnalyticsClient::upload() {
    const std::shared_ptr<bool> alive = alive_;
    uploading_ = true;
    struct Lane {
        std::deque<nlohmann::json>* queue;
        const char* path;
    };
    for (const Lane lane : {Lane{&events_, "/track"}, Lane{&people_, "/engage"}}) {
        while (*alive && !optedOut_ && !lane.queue->empty()) {
            const std::size_t count = std::min(kBatchSize, lane.queue->size());
            nlohmann::json batch = nlohmann::json::array();
            for (std::size_t i = 0; i < count; ++i) batch.push_back((*lane.queue)[i]);
            const std::uint64_t generation = generation_;
            bool sent = false;
            try {
                const QUrl url = joinUrl(serverUrl_, lane.path);
                const QByteArray type(kJsonType);
                const HttpResponse response =
                    co_await http_.post(url, type, QByteArray::fromStdString(batch.dump()));
                sent = response.ok();
            } catch (const std::exception&) {
                sent = false;
            }
            if (!*alive) co_return;
            if (!sent) {
                uploading_ = false;
                co_return;
            }
            // An opt-out during the upload has already emptied the queue.
            if (generation != generation_) break;
            for (std::size_t i = 0; i < count && !lane.queue->empty(); ++i) lane.queue->pop_front();
        }
    }
    if (*alive) uploading_ = false;
}

}  // namespace zelvo
