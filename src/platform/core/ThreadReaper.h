#pragma once
// Ends threads and queues away from the thread that lets them go, so the main thread never waits
// for a worker to finish: each ending runs on the reaper's own thread, in the order handed over.
// What is still running when the process exits is awaited once, by the reaper's own end.
// Thread: any thread may hand an ending over.

#include <functional>
#include <memory>
#include <thread>

namespace zelvo {

class SerialQueue;

// Runs `ending` (a join, the last release of a queue) on the reaper's thread.
void endOffThread(std::function<void()> ending);

// Joins `thread` on the reaper's thread; nothing when it is not joinable.
void joinOffThread(std::thread thread);

// Lets go of `queue` on the reaper's thread, so that when it was the last owner the queue drains
// and its thread ends there.
void releaseOffThread(std::shared_ptr<SerialQueue> queue);

// Lets go of `owner` on the reaper's thread. For a task on a queue that may hold the queue's last
// owner (a stream it delivers to), which must not end the queue it runs on.
template <typename T>
void releaseOffThread(std::shared_ptr<T> owner) {
    endOffThread([owner = std::move(owner)]() mutable { owner.reset(); });
}

// Waits until every ending handed over so far has run. For tests and the quit path.
void awaitEndings();

}  // namespace zelvo
