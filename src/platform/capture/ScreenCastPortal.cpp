#include "platform/capture/ScreenCastPortal.h"

#include "platform/capture/CaptureError.h"
#include "platform/core/Log.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

namespace zelvo::wayland {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
constexpr std::uint32_t kResponseCancelled = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;

QDBusConnection connectionFor(const std::string& address) {
    if (address.empty()) return QDBusConnection::sessionBus();
    const QString name = QStringLiteral("zelvo-portal-") + QString::fromStdString(address);
    QDBusConnection existing(name);
    if (existing.isConnected()) return existing;
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

QString newToken() {
    static QAtomicInt counter;
    return QStringLiteral("zelvo%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
}

// Waits for the Response signal of one portal request.
class ResponseWaiter : public QObject {
    Q_OBJECT

public:
    explicit ResponseWaiter(QEventLoop& loop) : loop_(loop) {}

    std::optional<std::uint32_t> response;
    QVariantMap results;

public slots:
    void onResponse(uint code, const QVariantMap& values) {
        response = code;
        results = values;
        loop_.quit();
    }

private:
    QEventLoop& loop_;
};

struct Reply {
    std::uint32_t code = 0;
    QVariantMap results;
};

// Calls a portal method that answers through a Request object, and waits for that answer.
Reply request(QDBusConnection& bus, const QString& method, QList<QVariant> arguments, QVariantMap options,
              std::chrono::milliseconds timeout) {
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);

    QEventLoop loop;
    ResponseWaiter waiter(loop);
    // Subscribed before the call, so an answer that comes at once is not missed.
    if (!bus.connect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)))) {
        throw captureError(CaptureErrorCode::ScreenCastUnavailable, "the portal's answers cannot be received");
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    const QDBusMessage sent = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    if (sent.type() == QDBusMessage::ErrorMessage) {
        bus.disconnect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));
        throw captureError(CaptureErrorCode::ScreenCastUnavailable,
                           (method + QStringLiteral(": ") + sent.errorMessage()).toStdString());
    }
    if (!waiter.response) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bus.disconnect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));
    if (!waiter.response)
        throw captureError(CaptureErrorCode::ScreenCastUnavailable, method.toStdString() + ": no answer in time");
    return {*waiter.response, waiter.results};
}

void expectSuccess(const Reply& reply, const char* step) {
    if (reply.code == 0) return;
    if (reply.code == kResponseCancelled)
        throw captureError(CaptureErrorCode::ScreenAccessDenied, std::string(step) + ": cancelled");
    throw captureError(CaptureErrorCode::ScreenAccessDenied, std::string(step) + ": refused");
}

std::optional<std::pair<int, int>> intPair(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    int a = 0, b = 0;
    argument.beginStructure();
    argument >> a >> b;
    argument.endStructure();
    return std::pair{a, b};
}

std::vector<PortalStreamInfo> readStreams(const QVariant& value) {
    std::vector<PortalStreamInfo> streams;
    if (!value.canConvert<QDBusArgument>()) return streams;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        PortalStreamInfo stream;
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        stream.nodeID = node;
        if (const auto p = intPair(properties.value(QStringLiteral("position"))))
            stream.position = Point{static_cast<double>(p->first), static_cast<double>(p->second)};
        if (const auto s = intPair(properties.value(QStringLiteral("size"))))
            stream.size = Size{static_cast<double>(s->first), static_cast<double>(s->second)};
        stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
        streams.push_back(stream);
    }
    argument.endArray();
    return streams;
}

std::optional<std::uint32_t> property(QDBusConnection& bus, const char* name) {
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({kInterface, QString::fromLatin1(name)});
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

}  // namespace

ScreenCastPortal::ScreenCastPortal(std::string busAddress, std::chrono::milliseconds answerTimeout)
    : busAddress_(std::move(busAddress)), answerTimeout_(answerTimeout) {}

std::optional<PortalAbilities> ScreenCastPortal::abilities() const {
    QDBusConnection bus = connectionFor(busAddress_);
    if (!bus.isConnected()) return std::nullopt;
    const auto version = property(bus, "version");
    if (!version) return std::nullopt;
    return PortalAbilities{*version, property(bus, "AvailableSourceTypes").value_or(0),
                           property(bus, "AvailableCursorModes").value_or(0)};
}

PortalCursorMode ScreenCastPortal::cursorModeFor(const PortalAbilities& abilities, bool showCursor) {
    const auto offered = [&](PortalCursorMode mode) { return (abilities.cursorModes & static_cast<std::uint32_t>(mode)) != 0; };
    if (showCursor && offered(PortalCursorMode::Embedded)) return PortalCursorMode::Embedded;
    if (offered(PortalCursorMode::Metadata)) return PortalCursorMode::Metadata;
    return PortalCursorMode::Hidden;
}

PortalScreenCast ScreenCastPortal::start(const PortalRequest& want) const {
    QDBusConnection bus = connectionFor(busAddress_);
    if (!bus.isConnected()) throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no session bus");
    const auto offered = abilities();
    if (!offered) throw captureError(CaptureErrorCode::ScreenCastUnavailable, "no screen-cast portal");
    if ((offered->sourceTypes & static_cast<std::uint32_t>(want.source)) == 0) {
        throw captureError(CaptureErrorCode::ScreenCastUnavailable,
                           want.source == PortalSourceType::Window ? "the desktop offers no window recording"
                                                                   : "the desktop offers no screen recording");
    }

    PortalScreenCast cast;
    Reply created = request(bus, QStringLiteral("CreateSession"), {},
                            {{QStringLiteral("session_handle_token"), newToken()}}, answerTimeout_);
    expectSuccess(created, "CreateSession");
    cast.sessionHandle = created.results.value(QStringLiteral("session_handle")).toString().toStdString();
    if (cast.sessionHandle.empty())
        throw captureError(CaptureErrorCode::ScreenCastUnavailable, "the portal made no session");
    const QDBusObjectPath session(QString::fromStdString(cast.sessionHandle));
    try {
        QVariantMap select{{QStringLiteral("types"), static_cast<uint>(want.source)},
                           {QStringLiteral("multiple"), false}};
        if (offered->version >= 2) {
            select.insert(QStringLiteral("cursor_mode"),
                          static_cast<uint>(cursorModeFor(*offered, want.showCursor)));
        }
        if (offered->version >= 4) {
            select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
            if (!want.restoreToken.empty())
                select.insert(QStringLiteral("restore_token"), QString::fromStdString(want.restoreToken));
        }
        expectSuccess(request(bus, QStringLiteral("SelectSources"), {QVariant::fromValue(session)}, select,
                              answerTimeout_),
                      "SelectSources");
        Reply started = request(bus, QStringLiteral("Start"), {QVariant::fromValue(session), QString()}, {},
                                answerTimeout_);
        expectSuccess(started, "Start");
        cast.streams = readStreams(started.results.value(QStringLiteral("streams")));
        cast.restoreToken = started.results.value(QStringLiteral("restore_token")).toString().toStdString();
        if (cast.streams.empty()) throw captureError(CaptureErrorCode::ScreenAccessDenied, "no source was chosen");

        QDBusMessage open =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("OpenPipeWireRemote"));
        open.setArguments({QVariant::fromValue(session), QVariantMap{}});
        const QDBusMessage opened = bus.call(open, QDBus::Block, static_cast<int>(answerTimeout_.count()));
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().isEmpty())
            throw captureError(CaptureErrorCode::ScreenCastUnavailable, "the portal opened no PipeWire remote");
        const auto fd = opened.arguments().front().value<QDBusUnixFileDescriptor>();
        // The descriptor object closes its own copy; ours lives on.
        cast.pipewireFd = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
        if (cast.pipewireFd < 0)
            throw captureError(CaptureErrorCode::ScreenCastUnavailable, "the portal opened no PipeWire remote");
    } catch (...) {
        close(cast.sessionHandle);
        throw;
    }
    log("[ScreenCapture] Portal session ", cast.sessionHandle, ": ", cast.streams.size(), " stream(s), node ",
        cast.streams.front().nodeID, cast.restoreToken.empty() ? "" : ", restorable");
    return cast;
}

void ScreenCastPortal::close(const std::string& sessionHandle) const {
    if (sessionHandle.empty()) return;
    QDBusConnection bus = connectionFor(busAddress_);
    if (!bus.isConnected()) return;
    bus.send(QDBusMessage::createMethodCall(kService, QString::fromStdString(sessionHandle),
                                            QStringLiteral("org.freedesktop.portal.Session"),
                                            QStringLiteral("Close")));
}

}  // namespace zelvo::wayland

#include "ScreenCastPortal.moc"
