#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalSocket>

#include <sys/stat.h>

namespace zelvo {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QString folder = runtime.filePath("zelvo");
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsUrlsToTheFirst) {
    const std::optional<QString> path = SingleInstance::socketPathIn(folder);
    ASSERT_TRUE(path);
    struct stat info {};
    ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    SingleInstance first(*path);
    ASSERT_TRUE(first.listen());
    std::vector<QList<QUrl>> received;
    QObject::connect(&first, &SingleInstance::urlsReceived,
                     [&](const QList<QUrl>& urls) { received.push_back(urls); });

    SingleInstance second(*path);
    EXPECT_FALSE(second.listen());  // the first one is alive
    const QList<QUrl> urls{QUrl("zelvo://emailSignIn?link=a%26b"), QUrl::fromLocalFile("/home/u/Ä b.orvana")};
    EXPECT_TRUE(second.handOver(urls));
    EXPECT_TRUE(second.handOver({}));  // a bare second launch: "show yourself"
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], urls);
    EXPECT_TRUE(received[1].isEmpty());
}

TEST_F(SingleInstanceTest, NobodyListeningMeansTheLaunchRunsItselfAndReplacesAStaleSocket) {
    const QString path = *SingleInstance::socketPathIn(folder);
    {
        SingleInstance crashed(path);
        ASSERT_TRUE(crashed.listen());
    }
    // A socket file left behind by a dead instance.
    QFile stale(path);
    if (!stale.exists()) {
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
    }
    SingleInstance launch(path);
    EXPECT_FALSE(launch.handOver({QUrl("zelvo://x")}, std::chrono::milliseconds(300)));
    EXPECT_TRUE(launch.listen());
    SingleInstance next(path);
    EXPECT_TRUE(next.handOver({}));
}

TEST_F(SingleInstanceTest, RefusesARuntimeFolderThatIsNotPrivate) {
    const QString target = runtime.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::link(target, folder));
    EXPECT_FALSE(SingleInstance::socketPathIn(folder));
}

TEST_F(SingleInstanceTest, MalformedAndOversizedMessagesAreDropped) {
    const QString path = *SingleInstance::socketPathIn(folder);
    SingleInstance first(path);
    ASSERT_TRUE(first.listen());
    int received = 0;
    QObject::connect(&first, &SingleInstance::urlsReceived, [&](const QList<QUrl>&) { ++received; });
    for (const QByteArray& message : {QByteArray("{\"not\":\"a list\"}\n"), QByteArray("[1,2]\n"),
                                      QByteArray(SingleInstance::kMaxMessageBytes + 10, '[')}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.flush();
        for (int i = 0; i < 50 && socket.state() == QLocalSocket::ConnectedState; ++i) {
            socket.waitForDisconnected(10);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_NE(socket.state(), QLocalSocket::ConnectedState);
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_EQ(received, 0);
    // The server still serves a proper hand-over afterwards.
    SingleInstance second(path);
    EXPECT_TRUE(second.handOver({QUrl("zelvo://ok")}));
    EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace zelvo
