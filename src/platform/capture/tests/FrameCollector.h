#pragma once
// Gathers what a capture stream delivers and lets a test wait for it with a deadline.

#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo::test {

template <typename Item>
class Collector {
public:
    void add(Item item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_all();
    }
    void fail(const Error& error) {
        {
            std::lock_guard lock(mutex_);
            failure_ = error;
        }
        changed_.notify_all();
    }
    // True when `count` items arrived before the deadline.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
    }
    bool waitForFailure(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return failure_.has_value(); });
    }
    std::vector<Item> items() {
        std::lock_guard lock(mutex_);
        return items_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }
    std::optional<Error> failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Item> items_;
    std::optional<Error> failure_;
};

}  // namespace zelvo::test
