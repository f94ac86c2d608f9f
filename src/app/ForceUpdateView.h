#pragma once
// The screen that holds an outdated version: "Update Required", the update message, "Update Now"
// (the in-app updater when a secure feed is configured, else the download page) and "Quit Zelvo".
// Thread: main thread.

#include "app/AppVersion.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace zelvo {

class AnalyticsService;
class CardButton;

struct ForceUpdateActions {
    std::function<QString()> updateFeed;       // the update-feed setting, read at each use
    std::function<void()> checkForUpdates;     // the updater's user-initiated check
    QString downloadPage;                      // the product's download page (a setting)
    std::function<bool(const QUrl&)> openUrl;  // the default browser
    std::function<void()> quit;                // through the quit guard
};

class ForceUpdateView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCardSize{480, 480};
    // The "method" the click event names for the in-app updater.
    static constexpr const char* kUpdaterMethod = "appcast";

    ForceUpdateView(AnalyticsService& analytics, ForceUpdateActions actions, AppVersion version,
                    QWidget* parent = nullptr);

    void setUpdateMessage(const QString& message);
    bool hasUpdaterFeed() const;
    void updateNow();
    void quit();

    QLabel* messageLabel() const { return message_; }
    QLabel* versionLabel() const { return version_; }
    CardButton* updateButton() const { return update_; }
    CardButton* quitButton() const { return quit_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AnalyticsService& analytics_;
    ForceUpdateActions actions_;
    AppVersion appVersion_;
    QLabel* message_ = nullptr;
    QLabel* version_ = nullptr;
    CardButton* update_ = nullptr;
    CardButton* quit_ = nullptr;
};

}  // namespace zelvo
