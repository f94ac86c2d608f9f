#pragma once
// Runs blocking work on Qt's thread pool and resumes the awaiting coroutine on its own thread; an
// exception of the work travels back as a value and is thrown again there.
// Thread: awaited on a thread with an event loop (the main thread).

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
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

}  // namespace zelvo
