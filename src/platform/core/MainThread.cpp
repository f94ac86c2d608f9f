#include "platform/core/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace zelvo {
namespace {

// The application object is the receiver, so the call always lands on the main thread; the guard
// is checked there, where the context is also destroyed, so check and call cannot race.
bool post(std::function<void()> guarded) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    return QMetaObject::invokeMethod(app, std::move(guarded), Qt::QueuedConnection);
}

}  // namespace

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && app->thread() == QThread::currentThread();
}

bool postToMainThread(const QObject* context, std::function<void()> task) {
    if (context == nullptr || !task) return false;
    return post([guard = QPointer<const QObject>(context), task = std::move(task)] {
        if (guard) task();
    });
}

bool postToMainThread(std::weak_ptr<const void> token, std::function<void()> task) {
    if (token.expired() || !task) return false;
    return post([token = std::move(token), task = std::move(task)] {
        if (const std::shared_ptr<const void> held = token.lock()) task();
    });
}

}  // namespace zelvo
