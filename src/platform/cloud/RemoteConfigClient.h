#pragma once
// Firebase Remote Config over its REST fetch interface: defaults, a minimum fetch interval, fetch,
// activate and string values. Activated values are kept in the user-defaults store, so a later launch
// starts from them. Thread: main thread.

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/HttpClient.h"
#include "platform/core/Clock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace zelvo {

class UserDefaults;

inline constexpr const char* kRemoteConfigErrorDomain = "Zelvo.RemoteConfigError";

enum class RemoteConfigFetchStatus { noFetchYet, success, failure, throttled };

class RemoteConfigClient {
public:
    // `clock` times the minimum fetch interval (monotonic, this process).
    RemoteConfigClient(HttpClient& http, CloudSettings settings, UserDefaults& defaults, const Clock& clock);

    void setMinimumFetchInterval(std::chrono::seconds interval) { minimumFetchInterval_ = interval; }
    void setDefaults(std::map<std::string, std::string> defaults) { defaults_ = std::move(defaults); }

    // Throws Error on a transport failure or a refused request. A fetch within the minimum interval
    // of the last successful one sends nothing and reports `throttled`.
    QCoro::Task<RemoteConfigFetchStatus> fetch();
    // Makes the last fetched values the active ones; true when they differ from those active before.
    QCoro::Task<bool> activate();
    // The active value, else the default, else "".
    std::string stringValue(const std::string& key) const;

private:
    HttpClient& http_;
    CloudSettings settings_;
    UserDefaults& store_;
    const Clock& clock_;
    std::chrono::seconds minimumFetchInterval_{3600};
    std::map<std::string, std::string> defaults_;
    std::optional<std::map<std::string, std::string>> fetched_;
    std::optional<double> lastFetchAt_;
    std::string instanceId_;
};

}  // namespace zelvo
