#include "platform/core/ThreadReaper.h"

#include "platform/core/SerialQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace zelvo {
namespace {

// The thread that lets go returns at once, however long the ending takes; the ending runs on the
// reaper's thread, and what it held is released there too.
TEST(ThreadReaper, EndsThreadsAndQueuesAwayFromTheCallerWithoutWaiting) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ran{false};
    std::thread worker([released, &ran] {
        released.wait();
        ran = true;
    });
    const std::thread::id caller = std::this_thread::get_id();
    joinOffThread(std::move(worker));
    EXPECT_FALSE(worker.joinable());

    auto queue = std::make_shared<SerialQueue>("test.reaped");
    std::atomic<bool> drained{false};
    queue->async([released, &drained] {
        released.wait();
        drained = true;
    });
    releaseOffThread(std::move(queue));

    std::thread::id endedOn;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watched = held;
    endOffThread([&endedOn, held = std::move(held)] { endedOn = std::this_thread::get_id(); });

    EXPECT_FALSE(ran);
    EXPECT_FALSE(drained);
    release.set_value();
    awaitEndings();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(drained);
    EXPECT_NE(endedOn, caller);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace zelvo
