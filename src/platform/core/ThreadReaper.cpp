#include "platform/core/ThreadReaper.h"

#include "platform/core/SerialQueue.h"

namespace zelvo {
namespace {

// Built on first use and drained at exit (a SerialQueue drains when destroyed).
SerialQueue& reaper() {
    static SerialQueue queue("zelvo.reaper");
    return queue;
}

}  // namespace

void endOffThread(std::function<void()> ending) {
    if (!ending) return;
    // The ending lets go of what it holds on the reaper too. A reaper that is shutting down drops
    // the task unrun: the ending then runs here.
    auto shared = std::make_shared<std::function<void()>>(std::move(ending));
    if (!reaper().async([shared] {
            (*shared)();
            *shared = nullptr;
        }))
        (*shared)();
}

void joinOffThread(std::thread thread) {
    if (!thread.joinable()) return;
    auto shared = std::make_shared<std::thread>(std::move(thread));
    endOffThread([shared] { shared->join(); });
}

void releaseOffThread(std::shared_ptr<SerialQueue> queue) {
    if (!queue) return;
    endOffThread([queue = std::move(queue)]() mutable { queue.reset(); });
}

void awaitEndings() { reaper().sync([] {}); }

}  // namespace zelvo
