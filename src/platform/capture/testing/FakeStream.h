#pragma once
// A capture stream a test drives by hand: what it delivers runs on the stream's queue, and
// deliver() returns only once the callback has run.
// Thread: the test's thread drives it; callbacks run on the stream's queue.

#include "platform/capture/StreamDelivery.h"
#include "platform/core/SerialQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace zelvo::test {

template <typename Item, typename Request>
class FakeStreamControl {
public:
    FakeStreamControl(Request request, std::shared_ptr<SerialQueue> queue,
                      std::function<void(const Item&)> onItem, std::function<void(const Error&)> onStop)
        : request_(std::move(request)),
          queue_(queue),
          delivery_(std::move(queue), std::move(onItem), std::move(onStop)) {}

    // What the stream was started with.
    const Request& request() const { return request_; }
    bool isStopped() const { return stopped_.load(); }

    // False once the stream has been stopped (nothing is delivered then).
    bool deliver(Item item) {
        if (stopped_) return false;
        delivery_.post(std::move(item));
        queue_->sync([] {});
        return true;
    }
    void endWithError(Error error) {
        delivery_.fail(std::move(error));
        queue_->sync([] {});
    }
    // Runs on the stopping thread before the stream stops: the test can deliver what a real stream
    // still hands over while it is being stopped.
    std::function<void()> whileStopping;

    void stop() {
        if (auto last = std::exchange(whileStopping, nullptr)) last();
        stopped_ = true;
        delivery_.close();
    }

private:
    Request request_;
    std::shared_ptr<SerialQueue> queue_;
    StreamDelivery<Item> delivery_;
    std::atomic<bool> stopped_{false};
};

}  // namespace zelvo::test
