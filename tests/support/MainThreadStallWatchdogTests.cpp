#include "MainThreadStallWatchdog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace zelvo::stalltest {

// Waits on another thread's signal that never comes, as a main thread that joins a worker would.
// Out of line and outside an anonymous namespace, so that the stalled stack can name it.
[[gnu::noinline]] void holdTheMainThread(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, duration);
}

namespace {

using namespace std::chrono_literals;
using test::MainThreadStallWatchdog;

void turnTheLoopFor(std::chrono::milliseconds duration) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < duration.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MainThreadStallWatchdog, AHeldLoopIsAStallNamedByItsStackAndAnAnsweringLoopIsNone) {
    if (!MainThreadStallWatchdog::enabled()) GTEST_SKIP() << "ZELVO_STALL_WATCHDOG=0";
    MainThreadStallWatchdog watchdog;
    watchdog.arm();
    turnTheLoopFor(150ms);
    EXPECT_TRUE(watchdog.stalls().empty()) << MainThreadStallWatchdog::describe(watchdog.stalls());

    QTimer::singleShot(0, [] { holdTheMainThread(200ms); });
    turnTheLoopFor(100ms);
    watchdog.disarm();
    const auto stalls = watchdog.stalls();
    ASSERT_EQ(stalls.size(), 1u);
    EXPECT_GE(stalls[0].duration, 100ms);
    const std::string text = MainThreadStallWatchdog::describe(stalls);
    EXPECT_NE(text.find("ms in zelvo::stalltest::holdTheMainThread"), std::string::npos) << text;

    // Disarmed, a held loop counts for nothing.
    QTimer::singleShot(0, [] { holdTheMainThread(100ms); });
    turnTheLoopFor(150ms);
    EXPECT_EQ(watchdog.stalls().size(), 1u);
}

}  // namespace
}  // namespace zelvo::stalltest
