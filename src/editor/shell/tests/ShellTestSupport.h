#pragma once
// The application-state fixture of the state tests with a QApplication, for the editor shell's view
// tests.

#include "state/testing/AppFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <functional>
#include <string>
#include <vector>

namespace zelvo::testing {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "zelvo-shell";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// For what another thread delivers (an export's end): waits for it, up to a bound.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline VideoLayer layer(std::string name, CapturedSourceType type) {
    VideoLayer l;
    l.name = std::move(name);
    l.source.type = type;
    return l;
}

struct ShellFixture : AppFixture {
    ShellFixture() { application(); }

    // The names of the events sent so far, and forgets them.
    std::vector<std::string> takeEvents() {
        std::vector<std::string> names;
        for (const auto& event : analyticsClient.events) names.push_back(event.name);
        analyticsClient.events.clear();
        return names;
    }
};

}  // namespace zelvo::testing
