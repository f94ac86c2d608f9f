#pragma once
// A runner for the services' coroutines and small file helpers (with the panels that answer at once),
// for the project and style-preset service tests.

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include "state/testing/FakeFilePanels.h"

namespace zelvo::testing {

// Runs a service coroutine whose panel answers at once to its end, turning the event loop while it
// waits for a worker (a save copies its media on one); its error is thrown here.
template <class T>
T finish(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = driver();
    const QDeadlineTimer bound(60'000);
    while (!done && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done) throw std::logic_error("the coroutine never finished");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline int entriesOf(const std::filesystem::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace zelvo::testing
