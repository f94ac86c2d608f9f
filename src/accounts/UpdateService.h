#pragma once
// The program's updater, started only when the feed setting names a real secure feed. The menu's
// "Check for Updates…" and the forced-update screen use its controller. Thread: main thread.

#include "platform/cloud/AppcastUpdater.h"

#include <QtCore/QObject>

#include <memory>
#include <string>
#include <string_view>

namespace zelvo {

class UpdateService final : public QObject {
    Q_OBJECT
public:
    // True for a feed that begins with "https://" and does not contain "YOUR_HOSTING".
    static bool shouldStartUpdater(std::string_view feed);

    UpdateService(HttpClient& http, std::string feedUrl, std::string appVersion);

    AppcastUpdater& updaterController() { return *controller_; }

private:
    std::unique_ptr<AppcastUpdater> controller_;
};

}  // namespace zelvo
