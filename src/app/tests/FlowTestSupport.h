#pragma once
// What the program's flows under the display share: the real display when there is one, and a wait
// that turns the event loop until a condition holds.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cstdlib>
#include <functional>

namespace zelvo::test {

// Before main: the real display when there is one (the test main keeps a platform already chosen).
[[maybe_unused]] inline const bool kFlowsOnDisplay = [] {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') setenv("QT_QPA_PLATFORM", "xcb", 0);
    return true;
}();

inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 120000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace zelvo::test
