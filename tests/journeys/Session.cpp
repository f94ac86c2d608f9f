#include "Session.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zelvo::journey {
namespace {

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// A GET on the loopback cloud server; redirects are not followed, so a landing page's target shows.
struct Fetched {
    int status = 0;
    QByteArray body;
    QString location;
};
Fetched fetch(const QUrl& url) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.location = reply->header(QNetworkRequest::LocationHeader).toUrl().toString();
    reply->deleteLater();
    return answer;
}

bool hasWindowManager() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) return false;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 5, "WM_S0"), nullptr);
    bool owned = false;
    if (atom != nullptr) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        owned = owner != nullptr && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
    }
    xcb_disconnect(c);
    return owned;
}

// A window manager that ended leaves its root properties behind; the tests after the journey expect
// the bare display they started with.
void clearWindowManagerProperties() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_list_properties_reply_t* list = xcb_list_properties_reply(c, xcb_list_properties(c, root), nullptr);
        if (list != nullptr) {
            const xcb_atom_t* atoms = xcb_list_properties_atoms(list);
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (int i = 0; i < xcb_list_properties_atoms_length(list); ++i)
                names.push_back(xcb_get_atom_name(c, atoms[i]));
            for (std::size_t i = 0; i < names.size(); ++i) {
                xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, names[i], nullptr);
                if (name == nullptr) continue;
                const std::string text(xcb_get_atom_name_name(name), std::size_t(xcb_get_atom_name_name_length(name)));
                if (text.starts_with("_NET_") || text.starts_with("_OB_") || text.starts_with("_OPENBOX"))
                    xcb_delete_property(c, root, atoms[i]);
                std::free(name);
            }
            std::free(list);
        }
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    xcb_disconnect(c);
}

QString outputRoot() {
    const QString chosen = environment("ZELVO_TEST_OUTPUT_DIR");
    return chosen.isEmpty() ? QStringLiteral(ZELVO_TEST_OUTPUT_DIR) : chosen;
}

}  // namespace

Session::Session(const QString& journey) : journey_(journey) {
    for (const char* needed : {"DISPLAY", "PULSE_SERVER", "ZELVO_CLOUD_TEST_HTTP", "ZELVO_CLOUD_TEST_GRPC"}) {
        if (environment(needed).isEmpty()) {
            failure_ = QString::fromLatin1(needed) + " is not set; run the journeys through scripts/test";
            return;
        }
    }
    QDir root(home_.path());
    for (const char* folder : {"config", "data", "state", "cache", "runtime", "home", "bus"}) root.mkpath(folder);
    for (const char* folder : {"runtime", "bus"})
        QFile::setPermissions(root.filePath(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    output_ = std::filesystem::path(outputRoot().toStdString()) / "journeys" / journey.toStdString();
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);

    // A session bus of its own that starts nothing on demand: the services below are started here.
    QFile config(root.filePath("bus/bus.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%1</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)")
                     .arg(root.filePath("bus"))
                     .toUtf8());
    config.close();
    QProcess* bus = startService("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"}, {});
    waitUntil([&] { return bus->waitForReadyRead(100) || bus->canReadLine(); }, 10000);
    bus_ = QString::fromUtf8(bus->readLine()).trimmed();
    if (bus_.isEmpty()) {
        failure_ = "the session bus did not start";
        return;
    }
    // The keyring holds the signed-in session; a non-empty password creates and unlocks it.
    QProcess* keyring = startService("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"},
                                     QString::fromStdString((output_ / "keyring.log").string()));
    keyring->write("zelvo-journey");
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();
    const QString busName = "journey-secrets-" + journey;
    QDBusConnection session = QDBusConnection::connectToBus(bus_, busName);
    const bool keyringReady = waitUntil(
        [&] {
            QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                              "org.freedesktop.Secret.Service", "ReadAlias");
            ask.setArguments({QStringLiteral("default")});
            const QDBusMessage reply = session.call(ask, QDBus::Block, 2000);
            return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                   reply.arguments().first().value<QDBusObjectPath>().path().contains("collection");
        },
        20000);
    QDBusConnection::disconnectFromBus(busName);
    if (!keyringReady) {
        failure_ = "gnome-keyring did not start";
        return;
    }
    startService("/usr/libexec/at-spi-bus-launcher", {}, QString::fromStdString((output_ / "at-spi.log").string()));
    // A window manager, as a desktop has one.
    startService("openbox", {"--sm-disable"}, QString::fromStdString((output_ / "openbox.log").string()));
    if (!waitUntil(hasWindowManager, 20000)) {
        failure_ = "openbox did not take the display";
        return;
    }
    desktop_ = std::make_unique<XDesktop>();
    if (!desktop_->isConnected()) {
        failure_ = "no connection to the display";
        return;
    }
    widgets_ = std::make_unique<Accessibility>(bus_);
    if (!widgets_->isConnected()) failure_ = "the accessibility bus did not start";
}

Session::~Session() {
    kill();
    // Openbox and the launcher first (they hold the display and the bus), the bus last.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(5000)) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
        }
    }
    clearWindowManagerProperties();
}

QProcess* Session::startService(const QString& program, const QStringList& arguments, const QString& log) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(programEnvironment());
    if (!log.isEmpty()) process->setProcessChannelMode(QProcess::MergedChannels), process->setStandardOutputFile(log);
    process->start(program, arguments);
    process->waitForStarted(10000);
    services_.push_back(std::move(process));
    return services_.back().get();
}

QProcessEnvironment Session::programEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir root(home_.path());
    env.insert("HOME", root.filePath("home"));
    for (const char* variable : {"config", "data", "state", "cache", "runtime"})
        env.insert(QStringLiteral("XDG_%1_%2").arg(QString::fromLatin1(variable).toUpper(),
                                                   variable == std::string("runtime") ? "DIR" : "HOME"),
                   root.filePath(variable));
    if (!bus_.isEmpty()) env.insert("DBUS_SESSION_BUS_ADDRESS", bus_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Qt publishes its widgets on the accessibility bus even without a screen reader running.
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("ZELVO_VIDEO_CAPTURE", "synthetic");
    env.remove("ZELVO_REQUIRE_INTEGRATION");
    // The cloud test server, as scripts/run points the program at it.
    const QString http = environment("ZELVO_CLOUD_TEST_HTTP");
    env.insert("ZELVO_FIREBASE_API_KEY", environment("ZELVO_CLOUD_TEST_API_KEY"));
    env.insert("ZELVO_FIREBASE_PROJECT_ID", environment("ZELVO_CLOUD_TEST_PROJECT"));
    env.insert("ZELVO_FIREBASE_APP_ID", "local");
    env.insert("ZELVO_OAUTH_CLIENT_ID", "local-client.apps.example");
    for (const char* variable : {"ZELVO_IDENTITY_TOOLKIT_URL", "ZELVO_SECURE_TOKEN_URL", "ZELVO_OAUTH_AUTHORIZATION_URL",
                                 "ZELVO_OAUTH_TOKEN_URL", "ZELVO_REMOTE_CONFIG_URL", "ZELVO_ANALYTICS_URL",
                                 "ZELVO_EMAIL_LINK_URL"})
        env.insert(variable, http);
    env.insert("ZELVO_UPDATE_FEED_URL", http + "/appcast.xml");
    env.insert("ZELVO_FIRESTORE_TARGET", environment("ZELVO_CLOUD_TEST_GRPC"));
    env.insert("ZELVO_FIRESTORE_PLAINTEXT", "1");
    env.insert("ZELVO_ANALYTICS_TOKEN", "00000000000000000000000000000000");
    return env;
}

void Session::start(const QStringList& arguments, const QString& folder) {
    kill();
    program_ = std::make_unique<QProcess>();
    program_->setProcessEnvironment(programEnvironment());
    program_->setWorkingDirectory(folder.isEmpty() ? QDir(home_.path()).filePath("home") : folder);
    program_->setProcessChannelMode(QProcess::MergedChannels);
    program_->setStandardOutputFile(QString::fromStdString((output_ / "program.log").string()), QIODevice::Append);
    program_->start(QStringLiteral(ZELVO_EXECUTABLE), arguments);
    program_->waitForStarted(10000);
    ++launches_;
}

bool Session::launchAgain(const QStringList& arguments) {
    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.setWorkingDirectory(QDir(home_.path()).filePath("home"));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setStandardOutputFile(QString::fromStdString((output_ / "program.log").string()), QIODevice::Append);
    second.start(QStringLiteral(ZELVO_EXECUTABLE), arguments);
    return second.waitForFinished(30000) && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

bool Session::isRunning() const { return program_ && program_->state() != QProcess::NotRunning; }

bool Session::waitForEnd(int milliseconds) { return !program_ || program_->waitForFinished(milliseconds); }

void Session::kill() {
    if (!isRunning()) return;
    program_->kill();
    program_->waitForFinished(10000);
}

QString Session::programLog() const {
    QFile log(QString::fromStdString((output_ / "program.log").string()));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void Session::shot(const QString& step) {
    if (!desktop_) return;
    const QString name = QStringLiteral("%1-%2.png").arg(++step_, 2, 10, QChar('0')).arg(step);
    // The picture once the program has drawn what it was sent (two grabs alike), or the last one
    // when something keeps moving.
    QImage picture = desktop_->screenshot();
    waitUntil(
        [&] {
            QImage next = desktop_->screenshot();
            const bool settled = next == picture;
            picture = std::move(next);
            return settled;
        },
        1500);
    picture.save(QString::fromStdString((output_ / name.toStdString()).string()));
}

bool Session::click(const QString& role, const QString& name, int milliseconds, bool prefix) {
    const std::optional<Widget> widget = widgets_->waitFor(role, name, milliseconds, prefix);
    if (!widget) return false;
    desktop_->click(widget->centre());
    return true;
}

QString Session::mailedSignInLink(const QString& email, int milliseconds) {
    const QString http = environment("ZELVO_CLOUD_TEST_HTTP");
    QString mailed;
    waitUntil(
        [&] {
            const Fetched box =
                fetch(QUrl(http + "/emulator/v1/projects/" + environment("ZELVO_CLOUD_TEST_PROJECT") + "/oobCodes"));
            for (const QJsonValue code : QJsonDocument::fromJson(box.body).object().value("oobCodes").toArray()) {
                if (code.toObject().value("email").toString() == email)
                    mailed = code.toObject().value("oobLink").toString();
            }
            return !mailed.isEmpty();
        },
        milliseconds);
    if (mailed.isEmpty()) return {};
    // The browser follows the mailed link to its landing page, whose button opens the program.
    const Fetched landing = fetch(QUrl(mailed));
    if (landing.location.isEmpty()) return {};
    const Fetched page = fetch(QUrl(landing.location));
    const QRegularExpressionMatch href =
        QRegularExpression(QStringLiteral("href=\"(zelvo://[^\"]+)\"")).match(QString::fromUtf8(page.body));
    if (!href.hasMatch()) return {};
    return href.captured(1).replace("&amp;", "&").replace("&quot;", "\"").replace("&#39;", "'");
}

}  // namespace zelvo::journey
