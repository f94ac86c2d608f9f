#include "platform/core/testing/LogCapture.h"
#include "platform/ui/DesktopNotifier.h"
#include "platform/ui/FileReveal.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtGui/QGuiApplication>

#include <memory>

namespace zelvo {
namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QGuiApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "zelvo-desktop";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

std::size_t linesWith(const testing::LogCapture& logs, const std::string& fragment) {
    std::size_t count = 0;
    for (const std::string& line : logs.lines()) count += line.find(fragment) != std::string::npos;
    return count;
}

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A notification server and a file manager that remember what they were asked.
class DesktopStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList notifications;

public slots:
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        notifications << app + "|" + summary + "|" + body + "|" + hints.value("sound-name").toString();
        return uint(notifications.size());
    }
};

class FileManagerStub : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

// A private session bus for one test, ended with it.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!daemon_.waitForStarted(3000) || !daemon_.waitForReadyRead(3000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("server");
        QDBusConnection::disconnectFromBus("client");
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }

private:
    QProcess daemon_;
    QString address_;
};

TEST(DesktopNotifier, WithoutABusLogsOnceAndGoesOn) {
    testing::LogCapture logs;
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("nothing")), "Zelvo");
    std::vector<uint> answers;
    QObject::connect(&notifier, &DesktopNotifier::answered, [&](uint id) { answers.push_back(id); });
    notifier.post({"Export Complete", "a.mp4"});
    notifier.post({"Export Failed", "There was a problem exporting your video"});
    EXPECT_EQ(answers, (std::vector<uint>{0, 0}));
    EXPECT_EQ(notifier.failures(), 2);
    EXPECT_EQ(linesWith(logs, "[Notifications]"), 1u);
}

TEST(DesktopNotifier, PostsToTheServerAndLogsOnceWhenNoneAnswers) {
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection client = bus.connect("client");
    testing::LogCapture logs;
    DesktopNotifier notifier(client, "Zelvo");
    std::vector<uint> answers;
    QObject::connect(&notifier, &DesktopNotifier::answered, [&](uint id) { answers.push_back(id); });
    // No server on the bus yet.
    notifier.post({"Export Complete", "a.mp4"});
    notifier.post({"Export Complete", "b.mp4"});
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<uint>{0, 0}));
    EXPECT_EQ(linesWith(logs, "[Notifications]"), 1u);

    QDBusConnection server = bus.connect("server");
    DesktopStub stub;
    ASSERT_TRUE(server.registerObject(DesktopNotifier::kPath, &stub, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(DesktopNotifier::kService));
    notifier.post({"Export Complete", "Demo <1> & more.mp4"});
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.back(), 1u);
    ASSERT_EQ(stub.notifications.size(), 1);
    EXPECT_EQ(stub.notifications[0], "Zelvo|Export Complete|Demo &lt;1&gt; &amp; more.mp4|complete");
}

TEST(FileReveal, SelectsTheFileInTheFileManagerElseOpensItsFolder) {
    std::vector<QUrl> opened;
    const auto open = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    {
        FileReveal noBus(QDBusConnection(QStringLiteral("nothing")), open);
        noBus.reveal("/tmp/out/Zelvo 1.mp4");
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/tmp/out")});
    }
    PrivateBus bus;
    if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not available";
    opened.clear();
    FileReveal reveal(bus.connect("client"), open);
    std::vector<bool> ways;
    QObject::connect(&reveal, &FileReveal::revealed, [&](bool selected) { ways.push_back(selected); });
    reveal.reveal("/tmp/out/Zelvo 1.mp4");  // no file manager yet
    ASSERT_TRUE(waitUntil([&] { return ways.size() == 1; }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/tmp/out")});

    QDBusConnection server = bus.connect("server");
    FileManagerStub manager;
    ASSERT_TRUE(server.registerObject(FileReveal::kPath, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(FileReveal::kService));
    reveal.reveal("/tmp/out/Zelvo 1.mp4");
    ASSERT_TRUE(waitUntil([&] { return ways.size() == 2; }));
    EXPECT_EQ(ways, (std::vector<bool>{false, true}));
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/out/Zelvo%201.mp4"});
}

}  // namespace
}  // namespace zelvo

#include "DesktopBusTests.moc"
