#pragma once
// The cloud and account services of one process, built in dependency order from the cloud
// settings: HTTP, Firebase Authentication, the stored session, analytics, the user record, the
// version check, the updater and the sign-in steps. Thread: main thread.

#include "accounts/AccountSession.h"
#include "accounts/AnalyticsService.h"
#include "accounts/AuthService.h"
#include "accounts/KeychainService.h"
#include "accounts/RemoteConfigService.h"
#include "accounts/SessionCredentials.h"
#include "accounts/SessionService.h"
#include "accounts/UpdateService.h"
#include "accounts/UserRecordService.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/FirebaseAuthClient.h"
#include "platform/cloud/FirestoreClient.h"
#include "platform/cloud/HttpAnalyticsClient.h"
#include "platform/cloud/HttpClient.h"
#include "platform/cloud/RemoteConfigClient.h"

#include <QtNetwork/QNetworkAccessManager>

#include <string>

namespace zelvo {

class Clock;
class SecretStore;
class TimerSource;
class UserDefaults;

struct AccountServicesSetup {
    CloudSettings cloud;
    UserDefaults& defaults;
    SecretStore& secrets;
    const Clock& clock;
    TimerSource& timers;
    std::string appVersion;
    std::string osVersion;
    BrowserLauncher browser;                     // empty: the desktop's default browser
    AnalyticsClient* analyticsClient = nullptr;  // null: the HTTP client of the settings
};

class AccountServices {
public:
    explicit AccountServices(AccountServicesSetup setup);

    const CloudSettings& cloud() const { return cloud_; }

private:
    CloudSettings cloud_;

public:
    QNetworkAccessManager network;
    HttpClient http{network};
    FirebaseAuthClient firebase;
    SessionCredentials credentials;
    AuthService auth;
    HttpAnalyticsClient httpAnalytics;
    AnalyticsService analytics;
    KeychainService keychain;
    SessionService sessions{keychain};
    FirestoreClient firestore;
    UserRecordService userRecords;
    RemoteConfigClient remoteConfigClient;
    RemoteConfigService remoteConfig;
    UpdateService updates;
    AccountSession account{auth, sessions, credentials, analytics, userRecords};
};

}  // namespace zelvo
