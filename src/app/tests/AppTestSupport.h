#pragma once
// The account services over memory stores and an unconfigured cloud, for the shell's tests.
// Thread: the test's thread.

#include "accounts/tests/RecordingAnalyticsClient.h"
#include "app/AccountServices.h"
#include "platform/cloud/testing/MemorySecretStore.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

namespace zelvo::testing {

struct AppTestServices {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("zelvo.conf").toStdString()};
    ManualClock clock;
    ManualTimerSource timers{clock};
    MemorySecretStore secrets;
    std::vector<QUrl> browsed;
    RecordingAnalyticsClient analytics;
    AccountServices services{AccountServicesSetup{CloudSettings{}, defaults, secrets, clock, timers, "0.1.0",
                                                  "Debian GNU/Linux 12",
                                                  [this](const QUrl& url) {
                                                      browsed.push_back(url);
                                                      return true;
                                                  },
                                                  &analytics}};

    // The events tracked so far, as "track <name> <properties>", and forgets them.
    std::vector<std::string> takeEvents() {
        std::vector<std::string> events;
        for (const std::string& call : analytics.calls) {
            if (call.rfind("track ", 0) == 0) events.push_back(call);
        }
        analytics.calls.clear();
        return events;
    }
};

}  // namespace zelvo::testing
