#pragma once
// The account services over memory stores and an unconfigured cloud, and the parts the program is
// built over in the shell's tests. Thread: the test's thread.

#include "accounts/tests/RecordingAnalyticsClient.h"
#include "app/AccountServices.h"
#include "app/PermissionProbes.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/cloud/testing/MemorySecretStore.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QTemporaryDir>

#include <filesystem>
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

// Where a shell test keeps the takes: in the temporary folder, as older versions did, or in a
// folder of their own.
enum class TakesFolder { temporary, ofTheirOwn };

// The test services, capture seams whose permission probes answer at once, and the private folders,
// all in the test's folder: what a shell test builds the program over.
struct ShellParts {
    AppTestServices app;
    std::shared_ptr<test::FakeScreenCapture> screen = std::make_shared<test::FakeScreenCapture>();
    std::shared_ptr<test::FakeVideoCapture> camera = std::make_shared<test::FakeVideoCapture>();
    std::shared_ptr<test::FakeAudioCapture> microphone = std::make_shared<test::FakeAudioCapture>();
    PermissionProbes probes{screen, camera, microphone, ProbeExecution::inline_};
    std::filesystem::path root = app.dir.path().toStdString();
    PrivateFolders folders;

    explicit ShellParts(TakesFolder takes = TakesFolder::temporary)
        : folders(PrivateFolderRoots{root / "tmp", root / "support", root / "logs",
                                     takes == TakesFolder::ofTheirOwn ? root / "takes" : std::filesystem::path()}) {}
};

}  // namespace zelvo::testing
