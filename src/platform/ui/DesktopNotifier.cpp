#include "platform/ui/DesktopNotifier.h"

#include "platform/core/Log.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace zelvo {

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), QStringLiteral("Zelvo"), parent) {}

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QString applicationName, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), applicationName_(std::move(applicationName)) {}

void DesktopNotifier::post(const DesktopNotification& notification) {
    if (!bus_.isConnected()) {
        if (failures_++ == 0) log("[Notifications] No session bus; notifications are not shown");
        emit answered(0);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notification.soundName.isEmpty()) hints.insert(QStringLiteral("sound-name"), notification.soundName);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelvo"));
    // Plain text: servers that read markup would take a file name's "<" or "&" for it.
    QString body = notification.body.toHtmlEscaped();
    call << applicationName_ << uint(0) << QStringLiteral("zelvo") << notification.title << body << QStringList()
         << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            if (failures_++ == 0)
                log("[Notifications] The notification server did not answer: ",
                    reply.error().message().toStdString());
            emit answered(0);
            return;
        }
        emit answered(reply.value());
    });
}

}  // namespace zelvo
