#include "platform/core/SerialQueue.h"

#include "platform/core/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(SerialQueue, RunsTasksInOrderOnOneNamedThread) {
    SerialQueue queue("zelvo.capture.screen");
    EXPECT_EQ(queue.name(), "zelvo.capture.screen");
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::string threadName;
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        });
    }
    queue.sync([&] { threadName = currentThreadName(); });
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(threadName, "zelvo.capture.s");  // the kernel keeps 15 characters
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncWaitsForEarlierWorkAndRunsInlineOnItsOwnThread) {
    SerialQueue queue("sync");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> done{0};
    queue.async([opened, &done] {
        opened.wait();
        ++done;
    });
    std::thread opener([&] { gate.set_value(); });
    int seen = -1;
    queue.sync([&] { seen = done; });
    opener.join();
    EXPECT_EQ(seen, 1);

    // A task that syncs onto its own queue would wait on itself; it runs inline instead.
    std::vector<std::string> steps;
    bool inlineWasCurrent = false;
    queue.sync([&] {
        steps.push_back("outer");
        queue.sync([&] {
            inlineWasCurrent = queue.isCurrent();
            steps.push_back("inner");
        });
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
    EXPECT_TRUE(inlineWasCurrent);
}

TEST(SerialQueue, ExceptionsAreLoggedAndTheQueueGoesOn) {
    testing::LogCapture capture;
    SerialQueue queue("throwing");
    int after = 0;
    queue.async([] { throw std::runtime_error("disk full"); });
    queue.async([] { throw 42; });
    queue.sync([] { throw std::logic_error("bad state"); });
    queue.sync([&] { ++after; });
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.contains("[SerialQueue] throwing task failed: disk full"));
    EXPECT_TRUE(capture.contains("[SerialQueue] throwing task failed with an unknown exception"));
    EXPECT_TRUE(capture.contains("bad state"));
}

TEST(SerialQueue, DestructionDrainsQueuedWorkAndRefusesNewWork) {
    testing::LogCapture capture;
    auto queue = std::make_unique<SerialQueue>("draining");
    SerialQueue* const raw = queue.get();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::vector<int> ran;
    bool requeued = true;
    bool requeuedRan = false;
    raw->async([opened] { opened.wait(); });
    for (int i = 0; i < 5; ++i) raw->async([&, i] { ran.push_back(i); });
    raw->async([&] { requeued = raw->async([&] { requeuedRan = true; }); });
    // Opens the gate once destruction has begun, which is when new work is refused.
    std::thread opener([&] {
        while (raw->async([] {})) std::this_thread::yield();
        gate.set_value();
    });
    queue.reset();
    opener.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(requeued);
    EXPECT_FALSE(requeuedRan);
    EXPECT_TRUE(capture.contains("[SerialQueue] draining is shutting down; task dropped"));
}

}  // namespace
}  // namespace zelvo
