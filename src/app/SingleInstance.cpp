#include "app/SingleInstance.h"

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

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

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
}

std::optional<QString> SingleInstance::socketPathIn(const QString& runtimeFolder) {
    try {
        const std::filesystem::path folder = ensurePrivateFolder(runtimeFolder.toStdString());
        return QString::fromStdString((folder / "instance").string());
    } catch (const Error& error) {
        log("[App] No private runtime folder: ", error.description());
        return std::nullopt;
    }
}

std::optional<QString> SingleInstance::standardSocketPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return socketPathIn(runtime + "/zelvo");
    return socketPathIn(QDir::tempPath() + QStringLiteral("/zelvo-%1").arg(getuid()));
}

bool SingleInstance::handOver(const QList<QUrl>& urls, std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray reply;
    bool confirmed = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(encode(urls)); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        if (reply == kReply) {
            confirmed = true;
            loop.quit();
        } else if (reply.size() >= static_cast<qsizetype>(sizeof kReply)) {
            loop.quit();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(timeout);
    socket.connectToServer(socketPath_);
    if (socket.state() != QLocalSocket::UnconnectedState) loop.exec();
    socket.abort();
    return confirmed;
}

bool SingleInstance::listen() {
    if (server_ != nullptr && server_->isListening()) return true;
    delete server_;
    server_ = new QLocalServer(this);
    // No socket options: with them Qt binds elsewhere and renames over the path, which would take
    // the socket from a running instance. The folder is 0700, which keeps other users out.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (server_->listen(socketPath_)) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) {
        log("[App] Cannot listen on ", socketPath_.toStdString(), ": ", server_->errorString().toStdString());
        return false;
    }
    // A live instance accepts the connection; a socket nobody answers on is left from a crash.
    QLocalSocket probe;
    probe.connectToServer(socketPath_);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(socketPath_);
    return server_->listen(socketPath_);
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
