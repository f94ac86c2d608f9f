#include "platform/ui/FileReveal.h"

#include "platform/core/Log.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtGui/QDesktopServices>

namespace zelvo {

FileReveal::FileReveal(QObject* parent)
    : FileReveal(QDBusConnection::sessionBus(), [](const QUrl& url) { return QDesktopServices::openUrl(url); },
                 parent) {}

FileReveal::FileReveal(QDBusConnection bus, std::function<bool(const QUrl&)> openFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

void FileReveal::reveal(const std::filesystem::path& file) {
    if (!bus_.isConnected()) {
        openFolderOf(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, file](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) {
            log("[Reveal] No file manager selected the file (", reply.error().name().toStdString(),
                "); opening its folder");
            openFolderOf(file);
            return;
        }
        emit revealed(true);
    });
}

void FileReveal::openFolderOf(const std::filesystem::path& file) {
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
    if (openFolder_) openFolder_(folder);
    emit revealed(false);
}

}  // namespace zelvo
