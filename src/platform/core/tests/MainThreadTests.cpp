#include "platform/core/MainThread.h"

#include "CoreTestApplication.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

void drainPosts() { QCoreApplication::processEvents(); }

TEST(MainThread, KnowsWhichThreadIsMain) {
    EXPECT_TRUE(isMainThread());
    bool onWorker = true;
    std::thread([&] { onWorker = isMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(MainThread, PostsFromAWorkerRunOnTheMainThreadInOrder) {
    QObject receiver;
    std::vector<int> order;
    std::atomic<int> offMain{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(postToMainThread(&receiver, [&, i] {
                if (!isMainThread()) ++offMain;
                order.push_back(i);
            }));
        }
    });
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs until the main thread turns its loop
    ASSERT_TRUE(testing::processEventsUntil([&] { return order.size() == 50; }));
    EXPECT_EQ(offMain, 0);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(MainThread, PostsToAGoneReceiverAreDropped) {
    int runs = 0;
    auto receiver = std::make_unique<QObject>();
    std::thread([&] { postToMainThread(receiver.get(), [&] { ++runs; }); }).join();
    receiver.reset();
    drainPosts();
    EXPECT_EQ(runs, 0);

    auto owner = std::make_shared<int>(7);
    std::thread([&] {
        postToMainThread(std::weak_ptr<const void>(owner), [&] { ++runs; });
        postToMainThread(std::weak_ptr<const void>(owner), [&] { runs += 10; });
    }).join();
    drainPosts();
    EXPECT_EQ(runs, 11);

    std::thread([&] { postToMainThread(std::weak_ptr<const void>(owner), [&] { ++runs; }); }).join();
    owner.reset();
    drainPosts();
    EXPECT_EQ(runs, 11);
}

TEST(MainThread, RefusesPostsWithoutAReceiver) {
    int runs = 0;
    EXPECT_FALSE(postToMainThread(static_cast<const QObject*>(nullptr), [&] { ++runs; }));
    EXPECT_FALSE(postToMainThread(std::weak_ptr<const void>(), [&] { ++runs; }));
    QObject receiver;
    EXPECT_FALSE(postToMainThread(&receiver, {}));
    drainPosts();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace zelvo
