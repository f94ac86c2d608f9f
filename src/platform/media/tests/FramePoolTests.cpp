#include "platform/media/FramePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

TEST(PixelBuffer, SmallAndFrameSizedBuffersStartClearWithAlignedRows) {
    // Frame-sized buffers are mapped from the kernel, small ones come from the heap.
    for (const auto& [width, height] : {std::pair{3, 3}, std::pair{1921, 1081}, std::pair{3840, 2160}}) {
        auto buffer = PixelBuffer::create(width, height);
        EXPECT_EQ(buffer->bytesPerRow() % PixelBuffer::kRowAlignment, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->data()) % PixelBuffer::kRowAlignment, 0u);
        for (const auto& [x, y] : {std::pair{0, 0}, {width - 1, height - 1}, {width / 2, height / 3}})
            EXPECT_EQ(buffer->pixel(x, y), 0u) << width;
        buffer->fill(0xff00ff00u);
        EXPECT_EQ(buffer->pixel(width - 1, height - 1), 0xff00ff00u);
    }
}

TEST(FramePool, ReleasedBufferIsReusedAndClearedWhenAsked) {
    FramePool pool(64, 4, 2);
    const std::uint8_t* first = nullptr;
    {
        auto buffer = pool.acquire();
        EXPECT_EQ(buffer->width(), 64);
        EXPECT_EQ(buffer->height(), 4);
        first = buffer->data();
        buffer->fill(0xff112233u);
    }
    EXPECT_EQ(pool.idleCount(), 1u);
    auto again = pool.acquire(FramePool::Fill::Clear);
    EXPECT_EQ(again->data(), first);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 3}, {17, 2}}) EXPECT_EQ(again->pixel(x, y), 0u);
}

TEST(FramePool, HeldBuffersAreNeverHandedOutAndIdleOnesAreBounded) {
    FramePool pool(8, 8, 2);
    std::vector<std::shared_ptr<PixelBuffer>> held;
    std::set<const std::uint8_t*> distinct;
    for (int i = 0; i < 5; ++i) {
        held.push_back(pool.acquire(FramePool::Fill::Any));
        distinct.insert(held.back()->data());
    }
    EXPECT_EQ(distinct.size(), 5u);
    held.clear();
    EXPECT_EQ(pool.idleCount(), 2u);  // the other three are freed
}

TEST(FramePool, BuffersOutliveThePool) {
    std::shared_ptr<PixelBuffer> buffer;
    {
        FramePool pool(16, 16, 4);
        buffer = pool.acquire();
    }
    buffer->fill(0xffffffffu);
    EXPECT_EQ(buffer->pixel(15, 15), 0xffffffffu);
    buffer.reset();  // freed, not returned to a pool that is gone
}

TEST(FramePool, ThreadsNeverShareABuffer) {
    FramePool pool(32, 32, 3);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (std::uint32_t t = 1; t <= 4; ++t) {
        threads.emplace_back([&pool, &clashes, t] {
            for (int i = 0; i < 500; ++i) {
                auto buffer = pool.acquire(FramePool::Fill::Any);
                buffer->fill(0xff000000u | t);
                std::this_thread::yield();
                if (buffer->pixel(i % 32, (i / 32) % 32) != (0xff000000u | t)) ++clashes;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(pool.idleCount(), 3u);
}

}  // namespace
}  // namespace zelvo
