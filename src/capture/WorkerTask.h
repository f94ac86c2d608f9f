#pragma once
// Blocking work off the awaiting thread: on Qt's thread pool, or on a SerialQueue after everything
// queued there before it. The awaiting coroutine resumes on its own thread; an exception of the
// work travels back as a value and is thrown again there.
// Thread: awaited on a thread with an event loop (the main thread).

#include "platform/core/Error.h"
#include "platform/core/SerialQueue.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zelvo {

template <typename Work, typename T = std::invoke_result_t<Work>>
QCoro::Task<T> runOnWorker(Work work) {
    using Outcome = std::variant<T, std::exception_ptr>;
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable -> Outcome {
        try {
            return Outcome(std::in_place_index<0>, work());
        } catch (...) {
            return Outcome(std::in_place_index<1>, std::current_exception());
        }
    });
    Outcome outcome = co_await std::move(future);
    if (outcome.index() == 1) std::rethrow_exception(std::get<1>(outcome));
    co_return std::get<0>(std::move(outcome));
}

// The queue keeps its order: the work runs after the tasks queued before it, and tasks queued
// after it wait for it. Results may be move-only. A queue that is shutting down throws.
template <typename Work, typename T = std::invoke_result_t<Work>>
QCoro::Task<T> runOnQueue(SerialQueue& queue, Work work) {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Shared {
        QPromise<void> done;
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    QFuture<void> finished = shared->done.future();
    shared->done.start();
    const bool queued = queue.async([shared, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                shared->value.emplace();
            } else {
                shared->value.emplace(work());
            }
        } catch (...) {
            shared->error = std::current_exception();
        }
        shared->done.finish();
    });
    if (!queued) {
        shared->error = std::make_exception_ptr(Error("Zelvo.SerialQueue", 1, queue.name() + " has stopped."));
        shared->done.finish();
    }
    co_await finished;
    if (shared->error) std::rethrow_exception(shared->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*shared->value);
}

}  // namespace zelvo
