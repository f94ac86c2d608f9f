#include "platform/core/SerialQueue.h"

#include "platform/core/Log.h"

#include <pthread.h>

#include <exception>

namespace zelvo {
namespace {

thread_local const SerialQueue* tCurrentQueue = nullptr;

}  // namespace

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    if (isCurrent()) {
        log("[SerialQueue] ", name_, " destroyed by its own task");
        std::terminate();
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool SerialQueue::async(std::function<void()> task) {
    if (!task) return false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            log("[SerialQueue] ", name_, " is shutting down; task dropped");
            return false;
        }
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (!task) return;
    if (isCurrent()) {
        runGuarded(name_, task);
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    const bool queued = async([&] {
        runGuarded(name_, task);
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    if (!queued) return;
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const { return tCurrentQueue == this; }

void SerialQueue::runGuarded(const std::string& name, const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        log("[SerialQueue] ", name, " task failed: ", e.what());
    } catch (...) {
        log("[SerialQueue] ", name, " task failed with an unknown exception");
    }
}

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    tCurrentQueue = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) break;  // stopping and drained
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        runGuarded(name_, task);
        task = nullptr;  // captured state is released on the queue, outside the lock
        lock.lock();
    }
    tCurrentQueue = nullptr;
}

}  // namespace zelvo
