#pragma once
// One named worker thread running tasks one at a time, in the order they were queued.
// Thread: any thread may queue work; the tasks run on the queue's own thread.
//
// Destruction drains: tasks already queued still run, in order, then the thread ends. Tasks queued
// once destruction has begun (including by the draining tasks) are dropped with a log line, so a
// task that keeps re-queueing itself cannot hold shutdown forever. A queue must not be destroyed by
// one of its own tasks.
//
// An exception thrown by a task is caught on the queue's thread and logged; the queue goes on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zelvo {

class SerialQueue {
public:
    // The thread's name is `name` cut to the 15 characters the kernel keeps.
    explicit SerialQueue(std::string name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }

    // Queues `task` and returns at once. Returns false when the queue is shutting down.
    bool async(std::function<void()> task);

    // Runs `task` on the queue and waits for it: after everything queued before it. Called from
    // the queue's own thread it runs inline instead of waiting on itself. Never call sync between
    // two queues in both directions.
    void sync(const std::function<void()>& task);

    // True when called from one of this queue's tasks.
    bool isCurrent() const;

private:
    void run();
    static void runGuarded(const std::string& name, const std::function<void()>& task);

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zelvo
