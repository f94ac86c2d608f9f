#include "app/SingleInstance.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/XdgFolders.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelvo {
namespace {

constexpr char kReply[] = "ok\n";

bool peerIsThisUser(QLocalSocket* socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == getuid();
}

QByteArray encode(const QList<QUrl>& urls) {
    QJsonArray array;
    for (const QUrl& url : urls) array.append(url.toString(QUrl::FullyEncoded));
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QList<QUrl>> decode(const QByteArray& message) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<QUrl> urls;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) return std::nullopt;
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty()) urls.push_back(url);
    }
    return urls;
}

}  // namespace

SingleInstanceFolders SingleInstanceFolders::fromEnvironment() {
    return {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
            xdgFolder(XdgFolder::state) / "zelvo" / "run"};
}

SingleInstance::SingleInstance(QString socketPath, TimerSource& timers, SingleInstanceTiming timing,
                               QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), timers_(timers), timing_(timing) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
}

std::optional<QString> SingleInstance::socketPathIn(const QString& runtimeFolder) {
    try {
        const std::filesystem::path folder = ensurePrivateFolder(runtimeFolder.toStdString());
        return QString::fromStdString((folder / "instance").string());
    } catch (const Error& error) {
        log("[App] Not a private folder for the single-instance socket: ", error.description());
        return std::nullopt;
    }
}

std::optional<QString> SingleInstance::socketPathFor(const SingleInstanceFolders& folders) {
    if (!folders.runtime.isEmpty() && QDir::isAbsolutePath(folders.runtime)) {
        if (auto path = socketPathIn(folders.runtime + "/zelvo")) return path;
    }
    // Another user may have made this one first (or left a link there): then it is not ours to use.
    if (!folders.temporary.isEmpty()) {
        if (auto path = socketPathIn(folders.temporary + QStringLiteral("/zelvo-%1").arg(geteuid())))
            return path;
    }
    return socketPathIn(QString::fromStdString(folders.privateState.string()));
}

void SingleInstance::claim(const QList<QUrl>& urls) {
    message_ = encode(urls);
    busyTimer_ = timers_.start(timing_.busyNotice, TimerRepeat::once, [this] {
        log("[App] Zelvo is busy: the request waits until the running copy answers");
        emit busy();
    });
    attempt();
}

void SingleInstance::attempt() {
    retryTimer_.reset();
    switch (takeLock()) {
        case Lock::ours:
            finish(listen() ? Claim::running : Claim::unguarded);
            return;
        case Lock::unavailable:
            finish(Claim::unguarded);
            return;
        case Lock::taken:
            break;
    }
    // The running copy drops such a message; sending it again would never end.
    if (message_.size() > kMaxMessageBytes) {
        log("[App] The hand-over of ", message_.size(), " bytes is larger than a running copy takes");
        finish(Claim::tooLarge);
        return;
    }
    // A running copy (or one starting or ending) holds the lock.
    reply_.clear();
    auto* socket = new QLocalSocket(this);
    handOver_ = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] { socket->write(message_); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { replyArrived(socket); });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket] { tryAgain(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { tryAgain(socket); });
    socket->connectToServer(socketPath_);
}

SingleInstance::Lock SingleInstance::takeLock() {
    const std::filesystem::path socket = socketPath_.toStdString();
    try {
        FileDescriptor fd = openPrivateFile(socket.parent_path(), socket.filename().string() + ".lock",
                                            PrivateFileMode::append);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            lock_ = std::move(fd);
            return Lock::ours;
        }
        if (errno == EWOULDBLOCK) return Lock::taken;
        log("[App] Cannot lock ", socketPath_.toStdString(), ".lock: ", std::strerror(errno));
    } catch (const Error& error) {
        log("[App] No single-instance lock: ", error.description());
    }
    return Lock::unavailable;
}

bool SingleInstance::listen() {
    delete server_;
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // The lock is ours, so a socket at the path was left by a copy that ended. No socket options:
    // with them Qt binds elsewhere and renames over the path; the 0700 folder keeps other users out.
    QLocalServer::removeServer(socketPath_);
    if (server_->listen(socketPath_)) return true;
    log("[App] Cannot listen on ", socketPath_.toStdString(), ": ", server_->errorString().toStdString());
    // Later launches then run unguarded too, instead of waiting on a copy that never answers.
    lock_.reset();
    return false;
}

void SingleInstance::replyArrived(QLocalSocket* socket) {
    if (socket != handOver_) return;
    reply_ += socket->readAll();
    if (reply_ == kReply) {
        finish(Claim::handedOver);
    } else if (reply_.size() >= static_cast<qsizetype>(sizeof kReply)) {
        tryAgain(socket);
    }
}

void SingleInstance::tryAgain(QLocalSocket* socket) {
    if (socket != handOver_) return;
    // The answer may have come with the close.
    if (socket->bytesAvailable() > 0) {
        replyArrived(socket);
        if (socket != handOver_) return;
    }
    handOver_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    retryTimer_ = timers_.start(timing_.retry, TimerRepeat::once, [this] { attempt(); });
}

void SingleInstance::finish(Claim outcome) {
    busyTimer_.reset();
    retryTimer_.reset();
    if (handOver_ != nullptr) {
        QLocalSocket* socket = std::exchange(handOver_, nullptr);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    emit claimed(outcome);
}

bool SingleInstance::isListening() const { return server_ != nullptr && server_->isListening(); }

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            log("[App] Refused a hand-over from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A client that never finishes its message is dropped.
        QTimer::singleShot(std::chrono::seconds(10), socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    QByteArray buffer = socket->property("zelvoBuffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxMessageBytes) {
        log("[App] Dropped an oversized hand-over");
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        socket->setProperty("zelvoBuffer", buffer);
        return;
    }
    const std::optional<QList<QUrl>> urls = decode(buffer.left(end));
    if (!urls) {
        log("[App] Dropped a malformed hand-over");
        socket->abort();
        return;
    }
    socket->write(kReply);
    socket->flush();
    socket->disconnectFromServer();
    emit urlsReceived(*urls);
}

}  // namespace zelvo
