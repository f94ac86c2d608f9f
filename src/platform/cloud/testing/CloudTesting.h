#pragma once
// Helpers of the cloud tests: a Qt application for the whole test program, running a coroutine to
// its end, settings that point at the local cloud test server, and calls to its test endpoints.
// Thread: the test's (main) thread.

#include "platform/cloud/CloudSettings.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace zelvo::testing {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    // The error's description, empty when there was none.
    std::string errorText() const;
};

template <>
struct Outcome<void> {
    bool done = false;
    std::exception_ptr error;

    std::string errorText() const;
};

std::string describe(const std::exception_ptr& error);

template <typename T>
std::string Outcome<T>::errorText() const {
    return describe(error);
}

// Runs `task` in a nested event loop until it ends, keeping its value or its exception.
template <typename T>
Outcome<T> runTask(QCoro::Task<T> task) {
    auto wrap = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome<T>> {
        Outcome<T> outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                outcome.done = true;
            } else {
                outcome.value = co_await std::move(inner);
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    return QCoro::waitFor(wrap(std::move(task)));
}

// The local cloud test server's settings from ZELVO_CLOUD_TEST_* (empty fields when unset).
CloudSettings testServerSettings();
// Settings whose endpoints point at a closed loopback port.
CloudSettings unreachableSettings();

// Blocking calls to the test server's HTTP endpoints ("/__test/...", "/emulator/...").
nlohmann::json testServerGet(const std::string& path);
nlohmann::json testServerPost(const std::string& path, const nlohmann::json& body = nlohmann::json::object());

// Waits on the event loop (not on a clock) until `done` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace zelvo::testing
