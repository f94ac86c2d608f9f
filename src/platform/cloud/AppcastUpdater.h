#pragma once
// The program's updater: reads an appcast feed (RSS items with sparkle:version or
// sparkle:shortVersionString and an enclosure) over HTTPS and announces a newer version with its
// download address; downloading and installing stay with the user (the browser or the package
// manager). An updater created without the start flag never checks. Thread: main thread.

#include "platform/cloud/HttpClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvo {

struct AppcastItem {
    std::string title;
    std::string version;      // the version shown to users (short version string, else version)
    std::string downloadUrl;  // an https address
};

// Every item with a version and an https download address, in feed order. Damaged XML gives none.
std::vector<AppcastItem> parseAppcast(const QByteArray& xml);

class AppcastUpdater final : public QObject {
    Q_OBJECT
public:
    AppcastUpdater(HttpClient& http, std::string feedUrl, std::string currentVersion, bool startUpdater);

    bool isStarted() const { return started_; }
    bool canCheckForUpdates() const { return started_ && !checking_; }
    // A user-initiated check; the outcome arrives as one of the signals, checkFailed at once when
    // the updater was not started.
    void checkForUpdates();
    // The newest item above the current version, nothing when up to date; throws Error when the
    // feed cannot be read.
    QCoro::Task<std::optional<AppcastItem>> check();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void updateFound(const zelvo::AppcastItem& item);
    void upToDate();
    void checkFailed(const QString& description);

private:
    HttpClient& http_;
    std::string feedUrl_;
    std::string currentVersion_;
    bool started_;
    bool checking_ = false;
};

}  // namespace zelvo
