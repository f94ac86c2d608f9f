#pragma once
// Hands a stream's items from its producing thread to the consumer's queue. Once closed, nothing
// more reaches the consumer: items still queued are dropped unrun.
// Thread: post() and fail() from the producer; close() from the owner (not from the producer).

#include "platform/core/Error.h"
#include "platform/core/SerialQueue.h"

#include <atomic>
#include <climits>
#include <functional>
#include <memory>

namespace zelvo {

template <typename Item>
class StreamDelivery {
public:
    StreamDelivery(std::shared_ptr<SerialQueue> queue, std::function<void(const Item&)> onItem,
                   std::function<void(const Error&)> onStop)
        : queue_(std::move(queue)), shared_(std::make_shared<Shared>()) {
        shared_->onItem = std::move(onItem);
        shared_->onStop = std::move(onStop);
    }
    ~StreamDelivery() { close(); }
    StreamDelivery(const StreamDelivery&) = delete;
    StreamDelivery& operator=(const StreamDelivery&) = delete;

    // False, and the item dropped, while `maxPending` earlier items are still waiting.
    bool post(Item item, int maxPending = INT_MAX) {
        if (shared_->pending.load() >= maxPending) return false;
        shared_->pending.fetch_add(1);
        queue_->async([shared = shared_, item = std::move(item)] {
            shared->pending.fetch_sub(1);
            if (shared->alive && shared->onItem) shared->onItem(item);
        });
        return true;
    }

    // Items posted and not yet taken by the queue.
    int pending() const { return shared_->pending.load(); }

    // The stream ended by itself.
    void fail(Error error) {
        queue_->async([shared = shared_, error = std::move(error)] {
            if (shared->alive && shared->onStop) shared->onStop(error);
        });
    }

    // When it returns, no callback runs any more (it waits for one that is running).
    void close() {
        if (shared_->alive.exchange(false)) queue_->sync([] {});
    }

private:
    struct Shared {
        std::function<void(const Item&)> onItem;
        std::function<void(const Error&)> onStop;
        std::atomic<bool> alive{true};
        std::atomic<int> pending{0};
    };

    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace zelvo
