#pragma once
// One running program per user: the first launch listens on a local socket in the user's private
// runtime folder; a later launch hands its URLs and documents to it and exits. Only processes of
// the same user can reach the socket (a 0700 folder, and the peer's uid is checked).
// Thread: main thread (the hand-over waits in a local event loop).

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zelvo {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

    // `socketPath` is the socket's full path; its folder must be private to the user.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "<runtime folder>/instance": $XDG_RUNTIME_DIR/zelvo, else a private "zelvo-<uid>" folder in the
    // temporary folder; nothing when no private folder can be had.
    static std::optional<QString> standardSocketPath();
    // The same for a given runtime folder (made 0700 when missing; refused when not ours).
    static std::optional<QString> socketPathIn(const QString& runtimeFolder);

    const QString& socketPath() const { return socketPath_; }

    // Gives `urls` (none: just "show yourself") to a running instance; true once it confirmed.
    bool handOver(const QList<QUrl>& urls, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Becomes the running instance; a socket left by a dead instance is replaced. False when the
    // socket cannot be had (another instance is running, or the folder refuses it).
    bool listen();
    bool isListening() const;

signals:
    // A later launch's URLs, in its order (empty: it asked only to show the program).
    void urlsReceived(const QList<QUrl>& urls);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zelvo
