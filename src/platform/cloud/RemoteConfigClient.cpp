#include "platform/cloud/RemoteConfigClient.h"

#include "platform/cloud/Crypto.h"
#include "platform/core/Error.h"
#include "platform/core/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrlQuery>

namespace zelvo {
namespace {

// Literals stay out of co_await expressions: GCC 12 miscompiles them there.
constexpr const char* kJsonType = "application/json";
constexpr const char* kActiveKey = "cloud.remoteConfig.active";
constexpr const char* kInstanceKey = "cloud.remoteConfig.instanceId";

std::map<std::string, std::string> readActive(const UserDefaults& store) {
    std::map<std::string, std::string> values;
    const auto record = store.record(kActiveKey);
    if (!record || !record->is_object()) return values;
    for (const auto& [key, value] : record->items()) {
        if (value.is_string()) values.emplace(key, value.get<std::string>());
    }
    return values;
}

}  // namespace

RemoteConfigClient::RemoteConfigClient(HttpClient& http, CloudSettings settings, UserDefaults& defaults,
                                       const Clock& clock)
    : http_(http), settings_(std::move(settings)), store_(defaults), clock_(clock) {
    instanceId_ = store_.stringValue(kInstanceKey, "");
    if (instanceId_.empty()) {
        const auto bytes = secureRandomBytes(16);
        instanceId_ =
            base64UrlEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        store_.setString(kInstanceKey, instanceId_);
    }
}

QCoro::Task<RemoteConfigFetchStatus> RemoteConfigClient::fetch() {
    if (!settings_.isConfigured() || settings_.remoteConfigUrl.empty()) {
        throw Error(kRemoteConfigErrorDomain, 1, "Remote Config is not configured.");
    }
    const double now = clock_.nowSeconds();
    if (lastFetchAt_ && now - *lastFetchAt_ < static_cast<double>(minimumFetchInterval_.count())) {
        co_return RemoteConfigFetchStatus::throttled;
    }
    QUrl url = joinUrl(settings_.remoteConfigUrl,
                       "/v1/projects/" + settings_.projectId + "/namespaces/firebase:fetch");
    QUrlQuery query;
    query.addQueryItem("key", QString::fromStdString(settings_.apiKey));
    url.setQuery(query);
    const nlohmann::json body{{"appId", settings_.appId}, {"appInstanceId", instanceId_}};
    const HttpResponse response =
        co_await http_.post(url, QByteArray(kJsonType), QByteArray::fromStdString(body.dump()));
    if (response.status == 429) co_return RemoteConfigFetchStatus::throttled;
    if (!response.ok())
        throw Error(kRemoteConfigErrorDomain, response.status, "The Remote Config fetch was refused.");
    const nlohmann::json answer = nlohmann::json::parse(response.body.toStdString(), nullptr, false);
    if (!answer.is_object())
        throw Error(kRemoteConfigErrorDomain, 2, "The Remote Config answer is unreadable.");
    std::map<std::string, std::string> values;
    if (const auto entries = answer.find("entries"); entries != answer.end() && entries->is_object()) {
        for (const auto& [key, value] : entries->items()) {
            if (value.is_string()) values.emplace(key, value.get<std::string>());
        }
    }
    fetched_ = std::move(values);
    lastFetchAt_ = now;
    co_return RemoteConfigFetchStatus::success;
}

QCoro::Task<bool> RemoteConfigClient::activate() {
    if (!fetched_) co_return false;
    const bool changed = *fetched_ != readActive(store_);
    store_.setRecord(kActiveKey, nlohmann::json(*fetched_));
    fetched_.reset();
    co_return changed;
}

std::string RemoteConfigClient::stringValue(const std::string& key) const {
    const auto active = readActive(store_);
    if (const auto it = active.find(key); it != active.end()) return it->second;
    if (const auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return {};
}

}  // namespace zelvo
