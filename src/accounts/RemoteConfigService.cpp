#include "accounts/RemoteConfigService.h"

#include "platform/cloud/VersionNumber.h"

#include <QtCore/QPointer>

namespace zelvo {

RemoteConfigService::RemoteConfigService(RemoteConfigClient& remoteConfig, std::string appVersion)
    : remoteConfig_(remoteConfig), appVersion_(appVersion.empty() ? "0.0.0" : std::move(appVersion)) {
    remoteConfig_.setMinimumFetchInterval(std::chrono::seconds(3600));
    remoteConfig_.setDefaults({{kMinimumVersionKey, "0.0.0"},
                               {kUnusedMinimumVersionKey, "0.0.0"},
                               {kUpdateMessageKey, kDefaultMessage}});
}

QCoro::Task<void> RemoteConfigService::checkVersionRequirement() {
    const QPointer<RemoteConfigService> self(this);
    try {
        const RemoteConfigFetchStatus status = co_await remoteConfig_.fetch();
        if (!self) co_return;
        if (status == RemoteConfigFetchStatus::success) {
            co_await remoteConfig_.activate();
            if (!self) co_return;
        }
    } catch (const std::exception&) {
        co_return;
    }
    evaluateVersion();
}

void RemoteConfigService::evaluateVersion() {
    const std::string minimum = remoteConfig_.stringValue(kMinimumVersionKey);
    const std::string message = remoteConfig_.stringValue(kUpdateMessageKey);
    bool changedAny = false;
    if (!message.empty() && QString::fromStdString(message) != updateMessage_) {
        updateMessage_ = QString::fromStdString(message);
        changedAny = true;
    }
    if (compareSemver(appVersion_, minimum) && !isUpdateRequired_) {
        isUpdateRequired_ = true;
        changedAny = true;
    }
    if (changedAny) emit changed();
}

}  // namespace zelvo
