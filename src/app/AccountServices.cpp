#include "app/AccountServices.h"

#include <QtGui/QDesktopServices>

namespace zelvo {
namespace {

constexpr const char* kDefaultKeychainService = "org.zelvo.Zelvo";

BrowserLauncher browserOrDefault(BrowserLauncher browser) {
    if (browser) return browser;
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

}  // namespace

AccountServices::AccountServices(AccountServicesSetup setup)
    : cloud_(std::move(setup.cloud)),
      firebase(http, cloud_),
      credentials(firebase, setup.clock),
      auth(firebase, credentials, setup.defaults, setup.timers, browserOrDefault(std::move(setup.browser))),
      httpAnalytics(http, setup.timers),
      analytics(setup.analyticsClient != nullptr ? *setup.analyticsClient : httpAnalytics, setup.defaults,
                setup.timers, cloud_.analyticsToken, cloud_.analyticsUrl),
      keychain(setup.secrets,
               cloud_.keychainService.empty() ? kDefaultKeychainService : cloud_.keychainService),
      firestore(cloud_, credentials),
      userRecords(firestore, setup.appVersion, setup.osVersion),
      remoteConfigClient(http, cloud_, setup.defaults, setup.clock),
      remoteConfig(remoteConfigClient, setup.appVersion),
      updates(http, cloud_.updateFeedUrl, setup.appVersion) {}

}  // namespace zelvo
