#include "Accessibility.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

namespace zelvo::journey {
namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

QString property(const QDBusConnection& bus, const QString& service, const QString& path, const QString& name) {
    const QDBusMessage reply = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                                    {QString::fromLatin1(kAccessible), name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// The (service, object path) pairs of a GetChildren answer.
std::vector<std::pair<QString, QString>> childrenOf(const QDBusMessage& reply) {
    std::vector<std::pair<QString, QString>> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return found;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.emplace_back(service, path.path());
    }
    list.endArray();
    return found;
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds) return false;
        QThread::msleep(50);
    }
    return true;
}

Accessibility::Accessibility(const QString& sessionBus) {
    const QString sessionName = "journey-session-" + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection session = QDBusConnection::connectToBus(sessionBus, sessionName);
    QString address;
    // The accessibility bus appears once its launcher has claimed its name.
    waitUntil(
        [&] {
            const QDBusMessage reply = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                address = reply.arguments().first().toString();
            return !address.isEmpty();
        },
        20000);
    QDBusConnection::disconnectFromBus(sessionName);
    if (address.isEmpty()) return;
    name_ = "journey-a11y-" + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
    if (bus.isConnected()) bus_ = bus;
}

Accessibility::~Accessibility() {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
}

bool Accessibility::isConnected() const { return bus_ && bus_->isConnected(); }

bool Accessibility::isFocused(const Widget& widget) {
    constexpr uint kFocused = 12;  // ATSPI_STATE_FOCUSED
    const QDBusMessage reply = call(*bus_, widget.service, widget.path, kAccessible, "GetState");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    QList<uint> states;
    reply.arguments().first().value<QDBusArgument>() >> states;
    return !states.isEmpty() && (states.first() & (1u << kFocused)) != 0;
}

void Accessibility::walk(const QString& service, const QString& path, int depth, std::vector<Widget>& into,
                         int& budget) {
    if (--budget < 0 || depth > 40) return;
    Widget widget{service, path, {}, {}, {}, {}, depth};
    const QDBusMessage role = call(*bus_, service, path, kAccessible, "GetRoleName");
    if (role.type() != QDBusMessage::ReplyMessage) return;
    widget.role = role.arguments().value(0).toString();
    widget.name = property(*bus_, service, path, "Name");
    widget.description = property(*bus_, service, path, "Description");
    const QDBusMessage extents =
        call(*bus_, service, path, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(0u)});
    if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
        const QDBusArgument argument = extents.arguments().first().value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        argument.beginStructure();
        argument >> x >> y >> w >> h;
        argument.endStructure();
        widget.frame = QRect(x, y, w, h);
    }
    // A hidden widget (no size) hides its children too. Menu bars and popup menus report no size
    // of their own; a hidden menu's entries sit at the origin.
    const bool shown = !widget.frame.isEmpty() && !(widget.role == "menu item" && widget.frame.topLeft() == QPoint(0, 0));
    if (shown || depth == 0) into.push_back(widget);
    if (!shown && depth > 0 && widget.role != "menu bar" && widget.role != "popup menu") return;
    for (const auto& [childService, childPath] : childrenOf(call(*bus_, service, path, kAccessible, "GetChildren")))
        walk(childService, childPath, depth + 1, into, budget);
}

std::vector<Widget> Accessibility::shownWidgets() {
    std::vector<Widget> widgets;
    if (!isConnected()) return widgets;
    int budget = 4000;
    for (const auto& [service, path] : childrenOf(call(*bus_, "org.a11y.atspi.Registry",
                                                        "/org/a11y/atspi/accessible/root", kAccessible, "GetChildren")))
        walk(service, path, 0, widgets, budget);
    return widgets;
}

std::string Accessibility::describe() {
    QString text;
    for (const Widget& w : shownWidgets()) {
        text += QString(w.depth * 2, ' ') + QStringLiteral("%1 \"%2\" [%3] %4,%5 %6x%7\n")
                                               .arg(w.role, w.name, w.description)
                                               .arg(w.frame.x())
                                               .arg(w.frame.y())
                                               .arg(w.frame.width())
                                               .arg(w.frame.height());
    }
    return text.toStdString();
}

std::optional<Widget> Accessibility::waitFor(const std::function<bool(const Widget&)>& matches, int milliseconds) {
    std::optional<Widget> hit;
    waitUntil(
        [&] {
            for (const Widget& widget : shownWidgets()) {
                if (widget.depth > 0 && matches(widget)) {
                    hit = widget;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
    return hit;
}

std::optional<Widget> Accessibility::waitFor(const QString& role, const QString& name, int milliseconds, bool prefix) {
    return waitFor(
        [&](const Widget& w) {
            return w.role == role && (prefix ? w.name.startsWith(name) : w.name == name);
        },
        milliseconds);
}

}  // namespace zelvo::journey
