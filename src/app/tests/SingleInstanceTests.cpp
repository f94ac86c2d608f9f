#include "app/SingleInstance.h"

#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace zelvo {
namespace {

using Claim = SingleInstance::Claim;
using namespace std::chrono_literals;

// Lets the sockets talk until `done` holds (or a generous limit passes). No timer of ours runs here:
// those move only with the manual timer source.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// One launch: its instance and what it said.
struct Launch {
    SingleInstance instance;
    std::optional<Claim> outcome;
    int busyNotices = 0;
    std::vector<QList<QUrl>> received;

    Launch(const QString& path, TimerSource& timers) : instance(path, timers) {
        QObject::connect(&instance, &SingleInstance::claimed, [this](Claim claim) { outcome = claim; });
        QObject::connect(&instance, &SingleInstance::busy, [this] { ++busyNotices; });
        QObject::connect(&instance, &SingleInstance::urlsReceived,
                         [this](const QList<QUrl>& urls) { received.push_back(urls); });
    }
    std::optional<Claim> claim(const QList<QUrl>& urls) {
        instance.claim(urls);
        pumpUntil([this] { return outcome.has_value(); });
        return outcome;
    }
};

// A running copy in the middle of something long (saving, say): it holds the lock and its socket
// takes connections, but nothing reads them until the test says so.
struct BusyCopy {
    int lock = -1;
    QLocalServer server;

    explicit BusyCopy(const QString& path) {
        lock = ::open((path + ".lock").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        EXPECT_TRUE(server.listen(path));
    }
    ~BusyCopy() { end(); }
    void end() {
        server.close();
        if (lock >= 0) ::close(std::exchange(lock, -1));
    }
    // The launch's message once it is waiting in the socket, without answering it. `tick` runs
    // between looks (to move the launch's timers on).
    QLocalSocket* waitingLaunch(const std::function<void()>& tick = [] {}) {
        if (!pumpUntil([&] {
                tick();
                return server.hasPendingConnections();
            }))
            return nullptr;
        QLocalSocket* socket = server.nextPendingConnection();
        pumpUntil([socket] { return socket->canReadLine(); });
        return socket;
    }
};

QList<QUrl> urlsOf(const QByteArray& message) {
    QList<QUrl> urls;
    for (const QJsonValue& value : QJsonDocument::fromJson(message.trimmed()).array())
        urls.push_back(QUrl(value.toString()));
    return urls;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QString folder = runtime.filePath("zelvo");
    QString path = *SingleInstance::socketPathIn(folder);
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsUrlsToTheFirst) {
    struct stat info {};
    ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    Launch first(path, timers);
    ASSERT_EQ(first.claim({}), Claim::running);
    EXPECT_TRUE(first.instance.isListening());

    const QList<QUrl> urls{QUrl("zelvo://emailSignIn?link=a%26b"), QUrl::fromLocalFile("/home/u/Ä b.orvana")};
    Launch second(path, timers);
    EXPECT_EQ(second.claim(urls), Claim::handedOver);
    Launch bare(path, timers);  // a bare second launch: "show yourself"
    EXPECT_EQ(bare.claim({}), Claim::handedOver);
    ASSERT_EQ(first.received.size(), 2u);
    EXPECT_EQ(first.received[0], urls);
    EXPECT_TRUE(first.received[1].isEmpty());
    EXPECT_EQ(second.busyNotices + bare.busyNotices, 0);
    EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(SingleInstanceTest, ABusyRunningCopyIsWaitedForHoweverLongAndNeverDoubled) {
    BusyCopy copy(path);
    const QList<QUrl> urls{QUrl::fromLocalFile("/home/u/Talk.zelvo")};
    Launch launch(path, timers);
    launch.instance.claim(urls);
    QLocalSocket* waiting = copy.waitingLaunch();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(urlsOf(waiting->readLine()), urls);

    timers.advance(2900ms);
    EXPECT_EQ(launch.busyNotices, 0) << "a short wait shows nothing";
    timers.advance(100ms);
    EXPECT_EQ(launch.busyNotices, 1);
    timers.advance(10min);
    QCoreApplication::processEvents();
    EXPECT_FALSE(launch.outcome) << "still waiting, not a second copy";
    EXPECT_FALSE(launch.instance.isListening());

    waiting->write("ok\n");
    waiting->flush();
    ASSERT_TRUE(pumpUntil([&] { return launch.outcome.has_value(); }));
    EXPECT_EQ(*launch.outcome, Claim::handedOver);
    EXPECT_EQ(launch.busyNotices, 1);
}

TEST_F(SingleInstanceTest, ACopyThatEndsWithoutAnAnswerLeavesTheLaunchToRunOnceTheLockIsFree) {
    BusyCopy copy(path);
    Launch launch(path, timers);
    launch.instance.claim({QUrl("zelvo://x")});
    QLocalSocket* waiting = copy.waitingLaunch();
    ASSERT_NE(waiting, nullptr);
    // The copy is on its way out: it drops the connection and stops listening, but holds the lock a
    // little longer. The launch keeps trying without becoming a copy of its own.
    waiting->abort();
    copy.server.close();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        timers.advance(100ms);
    }
    EXPECT_FALSE(launch.outcome);
    copy.end();
    ASSERT_TRUE(pumpUntil([&] {
        timers.advance(100ms);
        return launch.outcome.has_value();
    }));
    EXPECT_EQ(*launch.outcome, Claim::running);
    EXPECT_TRUE(launch.instance.isListening());

    Launch next(path, timers);
    EXPECT_EQ(next.claim({}), Claim::handedOver);
    EXPECT_EQ(launch.received.size(), 1u);
}

TEST_F(SingleInstanceTest, ACopyStillStartingIsWaitedForUntilItListens) {
    BusyCopy copy(path);
    copy.server.close();  // it holds the lock but has not opened its socket yet
    Launch launch(path, timers);
    launch.instance.claim({});
    timers.advance(1s);
    EXPECT_FALSE(launch.outcome);
    ASSERT_TRUE(copy.server.listen(path));
    QLocalSocket* waiting = copy.waitingLaunch([&] { timers.advance(100ms); });
    ASSERT_NE(waiting, nullptr);
    waiting->write("ok\n");
    waiting->flush();
    ASSERT_TRUE(pumpUntil([&] { return launch.outcome.has_value(); }));
    EXPECT_EQ(*launch.outcome, Claim::handedOver);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsReplaced) {
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    Launch launch(path, timers);
    EXPECT_EQ(launch.claim({QUrl("zelvo://x")}), Claim::running);
    Launch next(path, timers);
    EXPECT_EQ(next.claim({}), Claim::handedOver);
}

TEST_F(SingleInstanceTest, MalformedAndOversizedMessagesAreDropped) {
    Launch first(path, timers);
    ASSERT_EQ(first.claim({}), Claim::running);
    for (const QByteArray& message : {QByteArray("{\"not\":\"a list\"}\n"), QByteArray("[1,2]\n"),
                                      QByteArray(SingleInstance::kMaxMessageBytes + 10, '[')}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.flush();
        EXPECT_TRUE(pumpUntil([&] { return socket.state() != QLocalSocket::ConnectedState; }));
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_TRUE(first.received.empty());
    // The server still serves a proper hand-over afterwards.
    Launch second(path, timers);
    EXPECT_EQ(second.claim({QUrl("zelvo://ok")}), Claim::handedOver);
    EXPECT_EQ(first.received.size(), 1u);
}

TEST_F(SingleInstanceTest, AHandOverLargerThanTheRunningCopyTakesIsRefusedAtOnce) {
    Launch first(path, timers);
    ASSERT_EQ(first.claim({}), Claim::running);
    // About 1.7 MB of arguments: a few thousand long paths.
    QList<QUrl> many;
    const QString longName(400, QLatin1Char('a'));
    for (int i = 0; i < 4300; ++i) many.push_back(QUrl::fromLocalFile("/home/u/" + longName + QString::number(i)));

    Launch second(path, timers);
    second.instance.claim(many);
    // Decided before any socket is opened or timer runs: nothing is resent, no busy notice waits.
    EXPECT_EQ(second.outcome, Claim::tooLarge);
    EXPECT_EQ(timers.activeCount(), 0u);
    EXPECT_EQ(second.busyNotices, 0);
    EXPECT_TRUE(first.received.empty());

    // What fits still goes over, and a first launch with as many arguments simply runs.
    Launch third(path, timers);
    EXPECT_EQ(third.claim(many.mid(0, 100)), Claim::handedOver);
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].size(), 100);
    Launch alone(*SingleInstance::socketPathIn(runtime.filePath("other")), timers);
    EXPECT_EQ(alone.claim(many), Claim::running);
}

TEST(SingleInstanceFolders, TheSharedFallbackIsUsedOnlyWhenItIsPrivateToTheUser) {
    QTemporaryDir root;
    const QString shared = root.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString ours = shared + QStringLiteral("/zelvo-%1").arg(geteuid());
    const std::filesystem::path own = root.filePath("state/zelvo/run").toStdString();
    const SingleInstanceFolders noRuntime{QString(), shared, own};
    const QString inOwn = QString::fromStdString((own / "instance").string());

    // With a runtime folder the socket goes there.
    EXPECT_EQ(SingleInstance::socketPathFor({root.filePath("run"), shared, own}),
              root.filePath("run/zelvo/instance"));

    // Without one: a private folder in the shared temporary folder, made 0700 (or put back to it).
    EXPECT_EQ(SingleInstance::socketPathFor(noRuntime), ours + "/instance");
    ASSERT_EQ(::chmod(ours.toLocal8Bit().constData(), 0755), 0);
    EXPECT_EQ(SingleInstance::socketPathFor(noRuntime), ours + "/instance");
    const auto modeOf = [](const std::string& name) {
        struct stat info {};
        EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
        return info.st_mode & 0777;
    };
    EXPECT_EQ(modeOf(ours.toStdString()), 0700u);

    // Someone else's link there is refused, and the user's own state folder serves instead.
    ASSERT_TRUE(QDir(ours).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(root.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(root.filePath("elsewhere"), ours));
    EXPECT_EQ(SingleInstance::socketPathFor(noRuntime), inOwn);

    // So is a folder another user made first (only root can make one for the test).
    if (geteuid() == 0) {
        ASSERT_TRUE(QFile::remove(ours));
        ASSERT_EQ(::mkdir(ours.toLocal8Bit().constData(), 0700), 0);
        ASSERT_EQ(::chmod(ours.toLocal8Bit().constData(), 0777), 0);
        ASSERT_EQ(::chown(ours.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstance::socketPathFor(noRuntime), inOwn);
        EXPECT_EQ(modeOf(ours.toStdString()), 0777u) << "left as it was";
    }
    EXPECT_EQ(modeOf(own.string()), 0700u);
}

}  // namespace
}  // namespace zelvo
