#include "platform/cloud/BrowserAuthSession.h"

#include "platform/core/Error.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <qcoro/qcorosignal.h>

namespace zelvo {
namespace {

constexpr qsizetype kMaxRequestBytes = 16 * 1024;

const QByteArray kDonePage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Zelvo</title></head>"
    "<body><p>You can close this window and return to Zelvo.</p></body></html>";

Error canceled() {
    return Error(kWebAuthSessionErrorDomain, static_cast<int>(WebAuthSessionErrorCode::canceledLogin),
                 "The sign-in was cancelled.");
}

void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body);
    socket->disconnectFromHost();
}

}  // namespace

BrowserAuthSession::BrowserAuthSession(BrowserLauncher launcher, TimerSource& timers,
                                       std::chrono::nanoseconds timeout)
    : launcher_(std::move(launcher)), timers_(timers), timeout_(timeout) {}

BrowserAuthSession::~BrowserAuthSession() = default;

QUrl BrowserAuthSession::listen() {
    if (server_ != nullptr) return redirectUri_;
    server_ = new QTcpServer(this);
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        throw Error(kWebAuthSessionErrorDomain, static_cast<int>(WebAuthSessionErrorCode::cannotListen),
                    "The sign-in could not be started: " + server_->errorString().toStdString());
    }
    connect(server_, &QTcpServer::newConnection, this, &BrowserAuthSession::onConnection);
    redirectUri_ = QUrl(QStringLiteral("http://127.0.0.1:%1/oauth2callback").arg(server_->serverPort()));
    return redirectUri_;
}

QCoro::Task<QUrl> BrowserAuthSession::authenticate(QUrl authorizationUrl) {
    listen();
    timer_ = timers_.start(timeout_, TimerRepeat::once, [this] { finish(QUrl()); });
    if (!launcher_ || !launcher_(authorizationUrl)) finish(QUrl());
    if (!done_) co_await qCoro(this, &BrowserAuthSession::finished);
    if (result_.isEmpty()) throw canceled();
    co_return result_;
}

void BrowserAuthSession::cancel() { finish(QUrl()); }

void BrowserAuthSession::finish(const QUrl& callback) {
    if (done_) return;
    done_ = true;
    result_ = callback;
    timer_.reset();
    if (server_ != nullptr) server_->close();
    emit finished(callback);
}

void BrowserAuthSession::onConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void BrowserAuthSession::onReadable(QTcpSocket* socket) {
    if (socket->bytesAvailable() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine()) return;
    // "GET /oauth2callback?code=...&state=... HTTP/1.1"
    const QList<QByteArray> parts = socket->readLine().trimmed().split(' ');
    if (parts.size() != 3 || parts[0] != "GET") {
        reply(socket, "400 Bad Request", {});
        return;
    }
    const QUrl target = QUrl(QString::fromLatin1(parts[1]), QUrl::StrictMode);
    if (done_ || target.path() != redirectUri_.path()) {
        reply(socket, "404 Not Found", {});
        return;
    }
    reply(socket, "200 OK", kDonePage);
    QUrl callback = redirectUri_;
    callback.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
    finish(callback);
}

}  // namespace zelvo
