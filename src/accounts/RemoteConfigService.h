#pragma once
// Whether this version is too old to be used: a minimum version and an update message from Remote
// Config, checked once at start-up. Failures leave the program usable and say nothing.
// Thread: main thread.

#include "platform/cloud/RemoteConfigClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <string>

namespace zelvo {

class RemoteConfigService final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultMessage = "A new version is required to continue using the app.";
    static constexpr const char* kMinimumVersionKey = "minimum_version_orvana";
    static constexpr const char* kUnusedMinimumVersionKey = "minimum_version_tarn";
    static constexpr const char* kUpdateMessageKey = "update_message";

    // `appVersion` is the running version ("0.0.0" when empty).
    RemoteConfigService(RemoteConfigClient& remoteConfig, std::string appVersion);

    bool isUpdateRequired() const { return isUpdateRequired_; }
    const QString& updateMessage() const { return updateMessage_; }

    // Never throws; when it returns the two values hold the outcome.
    QCoro::Task<void> checkVersionRequirement();

signals:
    void changed();

private:
    void evaluateVersion();

    RemoteConfigClient& remoteConfig_;
    std::string appVersion_;
    bool isUpdateRequired_ = false;
    QString updateMessage_ = kDefaultMessage;
};

}  // namespace zelvo
