#pragma once
// A gate that fakes wait at until the test opens it, so a test can look at a flow while it is
// suspended; opening it resumes the waiters inside the call. Thread: the test's thread.

#include <coroutine>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zelvo::testing {

class Latch {
public:
    bool isHeld() const { return held_; }
    void hold() { held_ = true; }
    void release() {
        held_ = false;
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto waiter : waiters) waiter.resume();
    }

    struct Awaiter {
        Latch& latch;
        bool await_ready() const noexcept { return !latch.held_; }
        void await_suspend(std::coroutine_handle<> waiter) { latch.waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
    QCoro::Task<void> wait() { co_await *this; }

private:
    bool held_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace zelvo::testing
