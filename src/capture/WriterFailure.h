#pragma once
// What a capture writer calls, on its own thread, when its file fails while it is written (a full
// disk). The file keeps what was whole before the failure and is still handed over at the stop.

#include "platform/core/Error.h"
#include "platform/core/MainThread.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace zelvo {

using WriterFailureHandler = std::function<void(const Error&)>;

// A handler that emits `signal` of `service` on the main thread, unless the service is gone by then.
// Made on the main thread, where the service lives; called on any.
template <typename Service>
WriterFailureHandler emitOnMainThread(Service* service, void (Service::*signal)(const Error&)) {
    auto alive = std::make_shared<const QPointer<Service>>(service);
    return [alive, signal](const Error& error) {
        postToMainThread(std::weak_ptr<const void>(alive), [alive, signal, error] {
            if (Service* receiver = alive->data()) emit(receiver->*signal)(error);
        });
    };
}

}  // namespace zelvo
