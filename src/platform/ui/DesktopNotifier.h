#pragma once
// Posts a desktop notification through the notification server of the session bus
// (org.freedesktop.Notifications). The call is sent without waiting for its answer; without a
// server, or when it refuses, the first failure is logged and later notifications are sent again
// as if nothing had happened. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

namespace zelvo {

struct DesktopNotification {
    QString title;
    QString body;
    // A named sound of the freedesktop sound theme, played by servers that play sounds.
    QString soundName = QStringLiteral("complete");
};

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    // The session bus unless a test gives another.
    explicit DesktopNotifier(QObject* parent = nullptr);
    DesktopNotifier(QDBusConnection bus, QString applicationName, QObject* parent = nullptr);

    void post(const DesktopNotification& notification);

    // How many calls failed so far; the first one was logged.
    int failures() const { return failures_; }

signals:
    // The answer to a post: the server's id, or 0 when it failed.
    void answered(uint id);

private:
    QDBusConnection bus_;
    QString applicationName_;
    int failures_ = 0;
};

}  // namespace zelvo
