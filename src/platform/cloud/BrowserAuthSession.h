#pragma once
// A web sign-in in the user's own browser with a loopback redirect (RFC 8252): the session listens
// on 127.0.0.1 at a port the system picks, the browser is sent to the authorization page, and the
// first request for "/oauth2callback" ends the session with its URL. A session that gets no answer
// ends with the cancellation error after its time-out (a closed browser tab never calls back).
// Thread: main thread.

#include "platform/core/TimerSource.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace zelvo {

inline constexpr const char* kWebAuthSessionErrorDomain = "Zelvo.WebAuthenticationSessionError";

enum class WebAuthSessionErrorCode : int {
    canceledLogin = 1,  // the user cancelled, or the browser never came back in time
    cannotListen = 2,   // no loopback port could be opened
};

// Opens a URL in the user's browser (QDesktopServices in the application, a scripted client in tests).
using BrowserLauncher = std::function<bool(const QUrl&)>;

class BrowserAuthSession final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kDefaultTimeout{5};

    BrowserAuthSession(BrowserLauncher launcher, TimerSource& timers,
                       std::chrono::nanoseconds timeout = kDefaultTimeout);
    ~BrowserAuthSession() override;

    // Starts listening; "http://127.0.0.1:<port>/oauth2callback". Throws Error (cannotListen).
    QUrl listen();
    // Opens the browser at `authorizationUrl` and waits for the redirect: returns the callback URL
    // or throws Error (canceledLogin) on time-out, cancel() or a browser that cannot be opened.
    QCoro::Task<QUrl> authenticate(QUrl authorizationUrl);
    void cancel();

signals:
    void finished(QUrl callback);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void finish(const QUrl& callback);

    BrowserLauncher launcher_;
    TimerSource& timers_;
    std::chrono::nanoseconds timeout_;
    QTcpServer* server_ = nullptr;
    std::unique_ptr<TimerHandle> timer_;
    QUrl redirectUri_;
    bool done_ = false;
    QUrl result_;
};

}  // namespace zelvo
