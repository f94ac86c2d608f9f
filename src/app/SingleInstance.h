#pragma once
// One running program per user. The running copy holds a lock file and listens on a local socket
// beside it, in a folder private to the user; a later launch that finds the lock taken hands its
// URLs and documents to the running copy, waiting as long as that copy takes to answer, and exits.
// Only processes of the same user can reach the socket (a 0700 folder, and the peer's uid is checked).
// Thread: main thread.

#include "platform/core/FileDescriptor.h"
#include "platform/core/TimerSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zelvo {

struct SingleInstanceTiming {
    std::chrono::milliseconds busyNotice{3000};  // silence from the running copy before busy()
    std::chrono::milliseconds retry{100};        // between tries while a running copy starts or ends
};

// Where the socket's folder may be, in order of preference.
struct SingleInstanceFolders {
    QString runtime;                     // $XDG_RUNTIME_DIR; empty when unset
    QString temporary;                   // the shared temporary folder: a "zelvo-<uid>" folder in it
    std::filesystem::path privateState;  // the user's own, when the shared one is not private

    static SingleInstanceFolders fromEnvironment();
};

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    enum class Claim {
        running,     // this launch is the running copy and listens
        handedOver,  // the running copy took the URLs; this launch ends
        unguarded,   // no socket could be had: this launch runs without the guard
        tooLarge,    // a copy runs, and the URLs are more than it takes in one hand-over: this launch ends
    };

    // `socketPath` is the socket's full path; its folder must be private to the user.
    SingleInstance(QString socketPath, TimerSource& timers, SingleInstanceTiming timing = {},
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<folder>/instance" in the first of the folders that is private to the user (made 0700 when
    // missing); nothing when none is.
    static std::optional<QString> socketPathFor(const SingleInstanceFolders& folders);
    static std::optional<QString> standardSocketPath() {
        return socketPathFor(SingleInstanceFolders::fromEnvironment());
    }
    // The same for one runtime folder; refused when it is not private to the user.
    static std::optional<QString> socketPathIn(const QString& runtimeFolder);

    const QString& socketPath() const { return socketPath_; }

    // Gives `urls` (none: just "show yourself") to the running copy, or becomes it when none runs;
    // ends with claimed(), at once or after a while. A running copy that is busy is waited for
    // however long it takes (busy() tells when it has been a while); one that ends without an
    // answer makes this launch try again from the lock. URLs that encode to more than
    // kMaxMessageBytes are refused at once (tooLarge) instead of being sent to be dropped.
    void claim(const QList<QUrl>& urls);
    bool isListening() const;

signals:
    void claimed(zelvo::SingleInstance::Claim outcome);
    // The running copy has not answered for SingleInstanceTiming::busyNotice.
    void busy();
    // A later launch's URLs, in its order (empty: it asked only to show the program).
    void urlsReceived(const QList<QUrl>& urls);

private:
    enum class Lock { ours, taken, unavailable };

    void attempt();
    Lock takeLock();
    bool listen();
    void replyArrived(QLocalSocket* socket);
    void tryAgain(QLocalSocket* socket);
    void finish(Claim outcome);
    void accept();
    void readFrom(QLocalSocket* socket);

    QString socketPath_;
    TimerSource& timers_;
    SingleInstanceTiming timing_;
    FileDescriptor lock_;
    QLocalServer* server_ = nullptr;
    QLocalSocket* handOver_ = nullptr;
    QByteArray message_;
    QByteArray reply_;
    std::unique_ptr<TimerHandle> busyTimer_;
    std::unique_ptr<TimerHandle> retryTimer_;
};

}  // namespace zelvo
