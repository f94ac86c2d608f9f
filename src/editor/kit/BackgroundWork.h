#pragma once
// Work a panel hands off the main thread (reading, checking and decoding a chosen file): it runs on
// the thread pool, and its result or its failure, in the user's words, comes back on the main thread,
// unless `receiver` is gone by then. A failure that carries no words of ours gets `fallback`, so no
// raw exception text reaches the user.
//
//   kit::runInBackground(this, [file] { return maskImageBytes(file); },
//       [this](kit::Outcome<Data> outcome) { ... }, QStringLiteral("The picture could not be read."));

#include "platform/core/Error.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace zelvo::kit {

template <class T>
using Outcome = std::variant<T, QString>;

template <class T, class Work>
Outcome<T> attempt(Work& work, const QString& fallback) {
    try {
        return work();
    } catch (const Error& error) {
        return QString::fromStdString(error.description());
    } catch (const std::exception&) {
        return fallback;
    }
}

template <class Work, class Done>
void runInBackground(QObject* receiver, Work work, Done done, QString fallback) {
    using T = std::invoke_result_t<Work&>;
    QtConcurrent::run([work = std::move(work), fallback = std::move(fallback)]() mutable {
        return attempt<T>(work, fallback);
    }).then(receiver, std::move(done));
}

}  // namespace zelvo::kit
